#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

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
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(app, std::forward<F>(f), Qt::BlockingQueuedConnection);
    } else {
        R result{};
        QMetaObject::invokeMethod(app, [&] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

// Queues f for the UI thread without waiting.
inline void postToUiThread(std::function<void()> f)
{
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(f), Qt::QueuedConnection);
}
