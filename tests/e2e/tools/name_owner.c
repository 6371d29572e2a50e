/* Owns a name on the session bus without being the program that name belongs to, until its standard
   input ends. Usage: name_owner <name> plain|actions
     plain    owns the name and answers nothing itself (the bus library refuses every call)
     actions  also answers the application's action listing (org.gtk.Actions.DescribeAll on the
              name's object path) with no actions, as a running application would, and nothing else
   Prints "OWNED" once the name is its own; exits 2 when it cannot have it. */
#include <gio/gio.h>
#include <stdio.h>
#include <string.h>

static const char kActions[] =
    "<node><interface name='org.gtk.Actions'>"
    "<method name='DescribeAll'><arg type='a{s(bgav)}' direction='out'/></method>"
    "</interface></node>";

static void on_call(GDBusConnection* bus, const char* sender, const char* path, const char* interface,
                    const char* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                    gpointer data) {
  (void)bus, (void)sender, (void)path, (void)interface, (void)parameters, (void)data;
  if (strcmp(method, "DescribeAll") == 0) {
    g_dbus_method_invocation_return_value(invocation, g_variant_new_parsed("(@a{s(bgav)} {},)"));
  } else {
    g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.UnknownMethod",
                                               method);
  }
}

static gboolean on_stdin(GIOChannel* channel, GIOCondition condition, gpointer loop) {
  (void)channel, (void)condition;
  g_main_loop_quit(loop);
  return G_SOURCE_REMOVE;
}

int main(int argc, char** argv) {
  if (argc != 3 || (strcmp(argv[2], "plain") != 0 && strcmp(argv[2], "actions") != 0)) {
    fprintf(stderr, "usage: %s <name> plain|actions\n", argv[0]);
    return 2;
  }
  GError* error = NULL;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &error);
  if (!bus) {
    fprintf(stderr, "no session bus: %s\n", error->message);
    return 2;
  }
  if (strcmp(argv[2], "actions") == 0) {
    /* The object path GLib gives an application id: "/" and the id with its dots as slashes. */
    char* path = g_strconcat("/", argv[1], NULL);
    g_strdelimit(path, ".", '/');
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kActions, NULL);
    static const GDBusInterfaceVTable vtable = {on_call, NULL, NULL, {0}};
    if (!g_dbus_connection_register_object(bus, path, node->interfaces[0], &vtable, NULL, NULL, &error)) {
      fprintf(stderr, "cannot export the actions: %s\n", error->message);
      return 2;
    }
    g_free(path);
  }
  GVariant* reply = g_dbus_connection_call_sync(
      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
      g_variant_new("(su)", argv[1], 4u /* DBUS_NAME_FLAG_DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, NULL, &error);
  guint32 result = 0;
  if (reply) g_variant_get(reply, "(u)", &result);
  if (result != 1 /* DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER */) {
    fprintf(stderr, "the name is not ours\n");
    return 2;
  }
  printf("OWNED\n");
  fflush(stdout);
  GMainLoop* loop = g_main_loop_new(NULL, FALSE);
  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, G_IO_IN | G_IO_HUP | G_IO_ERR, on_stdin, loop);
  g_main_loop_run(loop);
  return 0;
}
