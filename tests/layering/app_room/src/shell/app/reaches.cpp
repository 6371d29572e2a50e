// A file of app/ that reaches into the plug-ins room.
#include "shell/updater/updater.h"
