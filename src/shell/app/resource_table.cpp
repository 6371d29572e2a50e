/*
 * Holds page objects in an id-ordered map behind one mutex. add numbers them upward from 1. get
 * copies the value out. close and clear move the values into locals declared before the lock, so
 * their destructors run after it is released.
 */
#include "resource_table.h"

namespace shell {

uint32_t ResourceTable::add(std::any resource) {
  std::lock_guard lock(mutex_);
  uint32_t rid = next_id_++;
  resources_.emplace(rid, std::move(resource));
  return rid;
}

std::any ResourceTable::get(uint32_t rid) const {
  std::lock_guard lock(mutex_);
  auto it = resources_.find(rid);
  return it == resources_.end() ? std::any() : it->second;
}

bool ResourceTable::close(uint32_t rid) {
  std::any released;  // freed outside the lock
  std::lock_guard lock(mutex_);
  auto it = resources_.find(rid);
  if (it == resources_.end()) return false;
  released = std::move(it->second);
  resources_.erase(it);
  return true;
}

void ResourceTable::clear() {
  std::map<uint32_t, std::any> released;
  std::lock_guard lock(mutex_);
  released.swap(resources_);
}

}  // namespace shell
