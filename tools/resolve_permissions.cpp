// Build-time resolver of the command permissions: expands the permission sets that the capabilities
// grant into the allow-list (and deny-list) of command keys, and writes C++ that returns them.
//
//   resolve_permissions --function <qualified name> --cpp <out.cpp> --header <out.h>
//                       --manifests <files...> --capabilities <files...>
//
// Fails (exit status 1, reason on stderr) on an unknown permission, a cycle of sets, or a command key
// that would be granted twice.
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "codegen.h"

namespace {

using Json = nlohmann::json;

struct Manifest {
  std::string key;                       // "core:window"
  std::vector<std::string> default_set;  // identifiers as written in the file
  std::map<std::string, std::pair<std::vector<std::string>, std::vector<std::string>>> permissions;
};

struct Capability {
  std::string identifier;
  bool local = true;
  std::vector<std::string> remote, windows, webviews, permissions;
};

struct GrantText {
  std::string capability;
  std::string code;  // the C++ initialiser of the grant
};

std::vector<std::string> strings(const Json& value, const char* key) {
  std::vector<std::string> out;
  if (value.contains(key)) {
    for (const Json& item : value.at(key)) out.push_back(item.get<std::string>());
  }
  return out;
}

Json load(const std::string& path) {
  std::string text;
  if (!tools::read_file(path, text)) throw tools::Failure{"cannot read " + path};
  Json value = Json::parse(text, nullptr, false);
  if (value.is_discarded()) throw tools::Failure{path + " is not JSON"};
  return value;
}

// The plug-in name in command keys: the last part of the manifest key.
std::string plugin_name(const std::string& manifest_key) {
  size_t colon = manifest_key.rfind(':');
  return colon == std::string::npos ? manifest_key : manifest_key.substr(colon + 1);
}

class Resolver {
 public:
  explicit Resolver(std::map<std::string, Manifest> manifests) : manifests_(std::move(manifests)) {}

  // Every (manifest, permission) that the qualified identifier reaches, sets expanded recursively.
  void expand(const std::string& qualified, std::vector<std::pair<const Manifest*, std::string>>& out) {
    size_t colon = qualified.rfind(':');
    if (colon == std::string::npos) throw tools::Failure{"permission " + qualified + " names no manifest"};
    std::string manifest_key = qualified.substr(0, colon), bare = qualified.substr(colon + 1);
    auto manifest = manifests_.find(manifest_key);
    if (manifest == manifests_.end()) throw tools::Failure{"unknown permission " + qualified};
    if (bare == "default") {
      if (!active_.insert(qualified).second)
        throw tools::Failure{"permission sets form a cycle at " + qualified};
      for (const std::string& member : manifest->second.default_set) {
        expand(member.find(':') == std::string::npos ? manifest_key + ":" + member : member, out);
      }
      active_.erase(qualified);
      return;
    }
    if (manifest->second.permissions.count(bare) == 0)
      throw tools::Failure{"unknown permission " + qualified};
    out.emplace_back(&manifest->second, bare);
  }

 private:
  std::map<std::string, Manifest> manifests_;
  std::set<std::string> active_;
};

std::string string_list(const std::vector<std::string>& items) {
  std::string out = "{";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + tools::cpp_string(items[i]);
  return out + "}";
}

std::string grant_code(const Capability& capability) {
  return std::string("shell::Grant{") + (capability.local ? "true" : "false") + ", " +
         string_list(capability.remote) + ", " + string_list(capability.windows) + ", " +
         string_list(capability.webviews) + "}";
}

void add_grant(std::map<std::string, GrantText>& table, const std::string& key, const Capability& capability,
               const char* kind) {
  auto [it, inserted] = table.emplace(key, GrantText{capability.identifier, grant_code(capability)});
  if (!inserted) {
    throw tools::Failure{std::string(kind) + " key " + key + " is granted twice (capabilities " +
                         it->second.capability + " and " + capability.identifier + ")"};
  }
}

std::string table_code(const char* member, const std::map<std::string, GrantText>& table) {
  std::string out;
  for (const auto& [key, grant] : table) {
    out +=
        "  permissions." + std::string(member) + "[" + tools::cpp_string(key) + "] = {" + grant.code + "};\n";
  }
  return out;
}

int run(int argc, char** argv) {
  std::string function, cpp_path, header_path;
  std::vector<std::string> manifest_paths, capability_paths;
  std::vector<std::string>* list = nullptr;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if ((arg == "--function" || arg == "--cpp" || arg == "--header") && i + 1 < argc) {
      (arg == "--function" ? function : arg == "--cpp" ? cpp_path : header_path) = argv[++i];
      list = nullptr;
    } else if (arg == "--manifests") {
      list = &manifest_paths;
    } else if (arg == "--capabilities") {
      list = &capability_paths;
    } else if (list) {
      list->push_back(arg);
    } else {
      throw tools::Failure{"unexpected argument " + arg};
    }
  }
  if (function.empty() || cpp_path.empty() || header_path.empty())
    throw tools::Failure{"--function, --cpp and --header are required"};

  std::map<std::string, Manifest> manifests;
  for (const std::string& path : manifest_paths) {
    Json data = load(path);
    Manifest manifest;
    manifest.key = data.at("manifest").get<std::string>();
    manifest.default_set = strings(data.at("default"), "permissions");
    for (const auto& [id, permission] : data.at("permissions").items()) {
      manifest.permissions[id] = {strings(permission, "allow"), strings(permission, "deny")};
    }
    std::string key = manifest.key;
    if (!manifests.emplace(key, std::move(manifest)).second)
      throw tools::Failure{"manifest " + key + " given twice"};
  }

  Resolver resolver(manifests);
  std::map<std::string, GrantText> allowed, denied;
  for (const std::string& path : capability_paths) {
    Json data = load(path);
    Capability capability;
    capability.identifier = data.at("identifier").get<std::string>();
    capability.local = data.value("local", true);
    capability.remote = strings(data, "remote");
    capability.windows = strings(data, "windows");
    capability.webviews = strings(data, "webviews");
    capability.permissions = strings(data, "permissions");
    std::vector<std::pair<const Manifest*, std::string>> reached;
    for (const std::string& permission : capability.permissions) resolver.expand(permission, reached);
    for (const auto& [manifest, id] : reached) {
      const auto& [allow, deny] = manifest->permissions.at(id);
      std::string prefix = "plugin:" + plugin_name(manifest->key) + "|";
      for (const std::string& command : allow) add_grant(allowed, prefix + command, capability, "allowed");
      for (const std::string& command : deny) add_grant(denied, prefix + command, capability, "denied");
    }
  }

  tools::QualifiedName name = tools::split_name(function);
  std::string header =
      "// Generated at build time from the command permissions. Do not edit.\n#pragma once\n\n"
      "#include \"shell/context.h\"\n\n" +
      tools::open_namespace(name) + "shell::Permissions " + name.name + "();\n" +
      tools::close_namespace(name);
  std::string cpp =
      "// Generated at build time from the command permissions. Do not edit.\n"
      "#include \"shell/context.h\"\n\n" +
      tools::open_namespace(name) + "shell::Permissions " + name.name + "() {\n" +
      "  shell::Permissions permissions;\n" + table_code("allowed", allowed) + table_code("denied", denied) +
      "  permissions.has_app_acl = false;\n  return permissions;\n}\n" + tools::close_namespace(name);
  tools::write_outputs(header_path, header, cpp_path, cpp);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return tools::run_tool(
      "resolve_permissions", [&] { return run(argc, argv); }, "permission data");
}
