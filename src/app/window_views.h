// The features' views over MainWindow's real controls: every read takes the control's text at
// that moment, every write sets it, so the window stays the only place the figures live. The
// roles are mapped to the window's numbered controls here and nowhere else.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "calc/calculator.h"
#include "detail/detail_view.h"
#include "help/help_view.h"
#include "text/text.h"

class MainWindow;

class WindowCalculatorBoxes final : public CalculatorBoxes {
public:
    explicit WindowCalculatorBoxes(MainWindow& window) : window_(window) {}
    Text Read(CalcBox box) override;
    void Write(CalcBox box, std::string_view text) override;

private:
    MainWindow& window_;
};

class WindowDetailView final : public DetailView {
public:
    explicit WindowDetailView(MainWindow& window) : window_(window) {}
    Text SelectedRecord() override;
    Text Read(DetailField field) override;
    void Write(DetailField field, std::string_view text) override;
    void ShowNotice(const Text& text, const Text& title) override;

private:
    MainWindow& window_;
};

class WindowHelpView final : public HelpView {
public:
    explicit WindowHelpView(MainWindow& window) : window_(window) {}
    void SetAlwaysOnTop(bool on) override;
    void ShowNoticeFrom(const std::function<std::optional<Text>()>& makeText, const Text& title) override;

private:
    MainWindow& window_;
};
