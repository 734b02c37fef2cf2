// How the window answers while a click waits for a misbehaving server: for each kind of server,
// a click's link-map fetch runs in the real MainWindow while another thread sends the window
// WM_NULL every 50 ms, as Windows does to tell a hung window. Prints how long the fetch took and
// the slowest answer the window gave meanwhile.
#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/main_window.h"
#include "scripted_server.h"
#include "support/gui_hang_watch.h"
#include "support/row_texts.h"

namespace ts = testing_support;
using namespace std::chrono;

namespace {

struct Kind {
    const char* name;
    ts::Behaviour behaviour;
};

std::vector<Kind> Kinds() {
    const std::string linkMap = "P01[http://p.example/1]\r\nS01[http://s.example/2]\r\n";
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(linkMap.size()) + "\r\n\r\n";
    ts::Behaviour huge = ts::Respond("HTTP/1.0 200 OK\r\n\r\n");
    huge.fillerBytes = 70u << 20;
    return {
        {"answers at once", ts::Http(200, linkMap)},
        {"never answers", ts::NeverAnswer()},
        {"trickles its head, a byte a second", ts::Slowly(head + linkMap, 1000)},
        {"trickles its body, a byte a second", ts::TrickleBody(head, linkMap, 1000)},
        {"redirects to itself", ts::Redirect("/999.txt")},
        {"sends 70 MB", huge},
    };
}

}  // namespace

int wmain() {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    FetchLimits limits;
    limits.total = seconds(5);
    std::printf("deadline %lld ms, receive limit %lld ms\n", static_cast<long long>(limits.total.count()),
                static_cast<long long>(limits.receive.count()));
    std::printf("| server | fetch ended after (ms) | answers | slowest answer (ms) | unanswered for 1 s |\n");
    std::printf("|---|---:|---:|---:|---:|\n");
    for (const Kind& kind : Kinds()) {
        ts::ScriptedServer server({kind.behaviour});
        DetailState state;
        MainWindow window(Services{Endpoints{server.Url(""), limits}, {}, nullptr}, state);
        if (!window.Create(GetModuleHandleW(nullptr))) return 1;
        KillTimer(window.Handle(), MainWindow::RefreshTimerId);
        // One selected row with odds that raise no warning: the click's only wait is the fetch.
        CellTexts cells;
        cells[0] = "row";
        cells[RecordColumn] = "赔率1:2.05=赔率2:2.02=第一链接:P01=第二链接:S01=";
        std::vector<FeedRow> rows;
        rows.push_back(RowOfTexts(cells));
        window.List().ReplaceRows(std::move(rows));
        LVITEMW selected{};
        selected.stateMask = selected.state = LVIS_SELECTED;
        SendMessageW(window.List().Handle(), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&selected));
        // A click in the list, as the list reports it.
        NMHDR click{window.List().Handle(), 0, static_cast<UINT>(NM_CLICK)};
        int asked = 0, unanswered = 0;
        long long slowest = 0, took = 0;
        {
            gui::HangWatch watch(window.Handle());
            const auto start = steady_clock::now();
            SendMessageW(window.Handle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
            took = duration_cast<milliseconds>(steady_clock::now() - start).count();
            asked = watch.Asked();
            unanswered = watch.Unanswered();
            slowest = watch.Slowest().count();
        }
        std::printf("| %s | %lld | %d | %lld | %d |\n", kind.name, took, asked, slowest, unanswered);
        std::fflush(stdout);
    }
    return 0;
}
