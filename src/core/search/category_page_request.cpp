/*
 * Builds the fetch for one category page from the record's address for the id and the parsed id
 * and page numbers.
 */
#include "search/category_page_request.h"

#include "util/text.h"

namespace tunevale {

std::optional<CategoryPageRequest> MakeCategoryPageRequest(const NameValueList& categoryList,
                                                           std::string_view idText,
                                                           std::string_view pageText) {
  // The id text plus "_url" names the address, as in "5_url"; page text "3" then appends "&p=3".
  const std::string address = categoryList.Value(std::string(idText) + "_url");
  if (address.empty()) return std::nullopt;
  CategoryPageRequest request;
  request.categoryId = SafeStrToInt(idText, -1);
  request.categoryPage = SafeStrToInt(pageText, 1);
  request.address = address + "&p=" + std::to_string(request.categoryPage);
  return request;
}

}  // namespace tunevale
