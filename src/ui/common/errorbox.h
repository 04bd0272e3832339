// ui/common: what every window uses: the error box and the wrapper that runs a command under it.
#pragma once

#include <QString>

#include <functional>
#include <type_traits>
#include <utility>

class QWidget;

// The one error box through which every failure reaches the operator.
namespace ErrorBox {

// The box's caption: the executable's file name without directory, cut before its first full
// stop, first letter as is and the rest in lower case ("/opt/x/PIAOJU.exe" gives "Piaoju").
QString caption(const QString &executablePath);

// The text shown: a full stop is appended when the last character's code is above that of ".",
// unless the text already ends in a full stop ("." or "。"), possibly inside closing brackets.
QString text(const QString &message);

// Shows the error box (error icon, the caption of the running executable) and waits for OK.
void show(QWidget *parent, const QString &message);

// Runs a command the operator started. A failure it throws (Error or any std::exception) stops
// the rest of the command and is shown in the error box over parent; run then returns false.
// Every slot that starts a command goes through here, so that no exception crosses Qt's signal
// and event code, which cannot carry one.
bool run(QWidget *parent, const std::function<void()> &command);

namespace detail {
// Calls work with the signal's arguments when it takes them, else with none. A template of its
// own, so that the branch not taken stays uninstantiated for every compiler.
template <typename Work, typename... Arguments>
bool runWith(QWidget *parent, const Work &work, const Arguments &...arguments)
{
    if constexpr (std::is_invocable_v<const Work &, const Arguments &...>)
        return run(parent, [&] { work(arguments...); });
    else
        return run(parent, [&] { work(); });
}
} // namespace detail

// A slot for connect() that runs work through run(): with the signal's arguments when it takes
// them, else with none (a button's clicked(bool) may start a command that takes nothing).
// parent must live as long as the connection (make it the connection's context object).
template <typename Work>
auto command(QWidget *parent, Work work)
{
    // The constraint lets connect() probe the slot with other argument lists without a hard error.
    return [parent, work = std::move(work)](const auto &...arguments)
        requires std::is_invocable_v<const Work &, decltype(arguments)...>
                 || std::is_invocable_v<const Work &>
    {
        detail::runWith(parent, work, arguments...);
    };
}

} // namespace ErrorBox
