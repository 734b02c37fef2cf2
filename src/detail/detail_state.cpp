/*
 * Gives a DetailState's memory back member by member, and builds the text a file drop stores.
 */
#include "detail/detail_state.h"

namespace {
template <class T>
void Release(T& value) {
    T().swap(value);
}
}  // namespace

void DetailState::Release() {
    ::Release(SelectedRecord);
    ::Release(FirstLinkName);
    ::Release(LinkMapText);
    ::Release(FirstLinkUrl);
    ::Release(SecondLinkName);
    ::Release(SecondLinkUrl);
    ::Release(HandicapNote1);
    ::Release(HandicapNote2);
    ::Release(BrowserPath);
}

std::wstring DroppedFilesText(const std::vector<std::wstring>& paths) {
    if (paths.size() == 1) return paths.front();
    std::wstring text;
    for (const std::wstring& path : paths) text += path + L"\r\n";
    return text;
}
