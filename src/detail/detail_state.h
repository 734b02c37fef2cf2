// What the detail panel keeps between clicks: the selected record, the links it resolved, the
// handicap notes and the browser the user dropped. Each text owns its value; storing a new one
// releases the old. The program holds one, released after its message loop has ended.
#pragma once

#include <string>
#include <vector>

#include "text/text.h"

// The two bookmakers of an opportunity: A is the first, B the second.
enum class Side { A, B };

struct DetailState {
    Text SelectedRecord;
    Text FirstLinkName;
    Text LinkMapText;
    Text FirstLinkUrl;
    Text SecondLinkName;
    Text SecondLinkUrl;
    Text HandicapNote1;
    Text HandicapNote2;
    // The dropped files exactly as the shell gave them (one path, or every path followed by
    // CR LF), so a path with characters GBK cannot hold still reaches the shell intact. Its GBK
    // text is derived from it where one is needed.
    std::wstring BrowserPath;

    // Gives every member's memory back (not only its length), in the order above.
    void Release();
};

// What a drop stores in BrowserPath: one path as it is; several paths each followed by CR LF.
std::wstring DroppedFilesText(const std::vector<std::wstring>& paths);
