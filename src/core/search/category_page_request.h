#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "util/name_value_list.h"

namespace tunevale {

// What a "Categories" page command asks for: one page of one category of the video site.
struct CategoryPageRequest {
  int categoryId = -1;   // the command's "CATEGORYID"; -1 when it is not a number
  int categoryPage = 1;  // its "CATEGORYPAGE"; 1 when absent or not a number
  std::string address;   // the category's "_url" + "&p=" + the page
};

// The request for the command's texts. The address is looked up with the id text exactly as
// the link has it. Nothing when the record names no address for that id: there is nothing
// to fetch.
std::optional<CategoryPageRequest> MakeCategoryPageRequest(const NameValueList& categoryList,
                                                           std::string_view idText,
                                                           std::string_view pageText);

}  // namespace tunevale
