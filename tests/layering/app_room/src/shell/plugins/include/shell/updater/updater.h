// A plug-in's public header.
#pragma once
