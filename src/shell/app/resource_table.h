// Objects the shell holds for pages under numeric resource ids (an update found, downloaded bytes...).
#pragma once

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace shell {

class ResourceTable {
 public:
  uint32_t add(std::any resource);
  // A copy of the held value, or an empty any when the id is unknown.
  std::any get(uint32_t rid) const;
  // Releases the resource; false when the id is unknown.
  bool close(uint32_t rid);
  void clear();

 private:
  mutable std::mutex mutex_;
  uint32_t next_id_ = 1;
  std::map<uint32_t, std::any> resources_;
};

}  // namespace shell
