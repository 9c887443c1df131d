#pragma once
// The event guard. No exception may cross Qt's event loop: every handler that Qt calls (signals,
// event overrides, timers) runs through guard(). The silent Abort ends a handler quietly; any
// other exception goes to the installed application handler, by default a plain error message
// through ui::Dialogs.
//
//   ui::connect(B_Novo, &QAbstractButton::clicked, this, &TF_Tela::B_NovoClick);
//   ui::connect(edit, &QLineEdit::textEdited, this, [this] { ... });
//
// A handler may take the signal's arguments, a leading part of them, or none.

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace pcp::ui {

// The silent abort: stops the current handler; the guard shows nothing.
class Abort : public std::exception {
public:
    const char* what() const noexcept override;
};

// Receives every exception a guarded handler lets escape (never an Abort).
using ExceptionHandler = std::function<void(std::exception_ptr)>;

// Installs the application handler and returns the previous one. An empty handler restores the
// default (an error message box with the exception's text).
ExceptionHandler setExceptionHandler(ExceptionHandler handler);

// Hands an escaped exception to the application handler. Abort is ignored. Never throws: a
// handler that throws itself falls back to the default message.
void handleException(std::exception_ptr e) noexcept;

// The text of an exception as users see it by default (what() of a std::exception).
QString exceptionText(std::exception_ptr e);

// Runs f; an escaping exception goes to handleException. True when f completed normally.
template <class F>
bool guard(F&& f) noexcept
{
    try {
        std::forward<F>(f)();
        return true;
    } catch (const Abort&) {
    } catch (...) {
        handleException(std::current_exception());
    }
    return false;
}

namespace detail {

template <class F, class Tuple, std::size_t... I>
constexpr bool invocablePrefix(std::index_sequence<I...>)
{
    return std::is_invocable_v<F, std::tuple_element_t<I, Tuple>...>;
}

// The largest n such that F can be called with the first n elements of Tuple; -1 when none.
template <class F, class Tuple, int N = int(std::tuple_size_v<Tuple>)>
constexpr int prefixArity()
{
    if constexpr (N < 0) {
        return -1;
    } else if constexpr (invocablePrefix<F, Tuple>(std::make_index_sequence<std::size_t(N)>())) {
        return N;
    } else {
        return prefixArity<F, Tuple, N - 1>();
    }
}

template <class F, class Tuple, std::size_t... I>
void invokePrefix(F& f, Tuple& args, std::index_sequence<I...>)
{
    std::invoke(f, std::get<I>(args)...);
}

template <class Handler, class... Args>
struct Guarded {
    Handler handler;
    void operator()(Args... args)
    {
        using Tuple = std::tuple<Args&...>;
        constexpr int n = prefixArity<Handler&, Tuple>();
        static_assert(n >= 0, "the handler cannot be called with the signal's arguments");
        Tuple t(args...);
        guard([&] { invokePrefix(handler, t, std::make_index_sequence<std::size_t(n)>()); });
    }
};

template <class Signal>
struct SignalArgs;
template <class C, class R, class... A>
struct SignalArgs<R (C::*)(A...)> {
    template <class Handler>
    using Wrapper = Guarded<Handler, A...>;
};
template <class C, class R, class... A>
struct SignalArgs<R (C::*)(A...) const> {
    template <class Handler>
    using Wrapper = Guarded<Handler, A...>;
};

} // namespace detail

namespace detail {
// A member function bound to its object, callable with exactly the arguments the member takes.
template <class Object, class Member>
struct BoundMember {
    Object* object;
    Member member;
    template <class... A>
    auto operator()(A&&... a) const -> decltype(std::invoke(member, object, std::forward<A>(a)...))
    {
        return std::invoke(member, object, std::forward<A>(a)...);
    }
};
} // namespace detail

// Connects a signal to a handler through the guard. The handler is a callable or a member
// function of `context`; the connection ends when `context` is destroyed.
template <class Sender, class Signal, class Context, class Handler>
QMetaObject::Connection connect(const Sender* sender, Signal signal, Context* context, Handler handler,
                                Qt::ConnectionType type = Qt::AutoConnection)
{
    using Args = detail::SignalArgs<Signal>;
    if constexpr (std::is_member_function_pointer_v<Handler>) {
        using Bound = detail::BoundMember<Context, Handler>;
        return QObject::connect(sender, signal, context,
                                typename Args::template Wrapper<Bound>{Bound{context, handler}}, type);
    } else {
        return QObject::connect(sender, signal, context,
                                typename Args::template Wrapper<Handler>{std::move(handler)}, type);
    }
}

} // namespace pcp::ui
