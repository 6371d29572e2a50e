// Owning handles for the WebKit and libsoup values the back end holds (see shell/glib/handle.h).
#pragma once

#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "shell/glib/handle.h"

namespace shell::gtk {

using UserScriptPtr = glib::Owned<WebKitUserScript, webkit_user_script_unref>;
using ScriptDialogPtr =
    glib::Shared<WebKitScriptDialog, webkit_script_dialog_ref, webkit_script_dialog_unref>;
using SoupCookiePtr = glib::Owned<SoupCookie, soup_cookie_free>;
using SoupHeadersPtr = glib::Owned<SoupMessageHeaders, soup_message_headers_unref>;

}  // namespace shell::gtk
