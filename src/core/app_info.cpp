/*
 * Serialises AppInfo as an ordered JSON object whose key order follows the assignments below.
 */
#include "app_info.h"

namespace murel {

shell::OrderedJson AppInfo::to_json() const {
  shell::OrderedJson json = shell::OrderedJson::object();
  json["version"] = version;
  json["environment"] = environment;
  json["updater_ready"] = updater_ready;
  json["acceptance_test"] = acceptance_test;
  return json;
}

}  // namespace murel
