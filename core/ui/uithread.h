#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// Runs f on the user-interface thread and waits for its result. Called on
// the UI thread itself it simply runs f. Every access of a run to windows,
// the settings record and module state goes through here.
template <class F>
auto onUiThread(F&& f) -> std::invoke_result_t<F>
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        return f();
    using R = std::invoke_result_t<F>;
    // A failure of f goes back to the caller on its own thread, as it would
    // from a direct call; it must not be thrown through the UI's event loop.
    std::exception_ptr failure;
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(
            app,
            [&] {
                try {
                    f();
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure)
            std::rethrow_exception(failure);
    } else {
        R result{};
        QMetaObject::invokeMethod(
            app,
            [&] {
                try {
                    result = f();
                } catch (...) {
                    failure = std::current_exception();
                }
            },
            Qt::BlockingQueuedConnection);
        if (failure)
            std::rethrow_exception(failure);
        return result;
    }
}

// Queues f for the UI thread without waiting.
inline void postToUiThread(std::function<void()> f)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}
