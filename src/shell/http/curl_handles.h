// RAII owners of libcurl handles, used only inside the HTTPS client.
#pragma once

#include <curl/curl.h>

#include <memory>

namespace shell::http::detail {

// Each deleter frees its handle with libcurl's matching cleanup call, so the aliases below release
// a handle when its owner goes out of scope; a null pointer is never passed to them.
struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
  void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
// curl_slist_free_all frees every node, so one SlistPtr owns the whole chain; header_list
// therefore releases the old head before resetting to the head curl_slist_append returns.
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct ShareDeleter {
  void operator()(CURLSH* share) const { curl_share_cleanup(share); }
};

using EasyPtr = std::unique_ptr<CURL, EasyDeleter>;
using MultiPtr = std::unique_ptr<CURLM, MultiDeleter>;
using SlistPtr = std::unique_ptr<curl_slist, SlistDeleter>;
using SharePtr = std::unique_ptr<CURLSH, ShareDeleter>;

}  // namespace shell::http::detail
