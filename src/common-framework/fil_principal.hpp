#pragma once
// Work that must run on the main thread (GTK's, the web views'), awaited from a task.
#include <cadre/application.hpp>

#include <functional>
#include <memory>

#include "common/taches.hpp"

// Runs `f` on the main thread and resumes the awaiting task with its result.
// Callers name their function before the co_await, as this does with its initiation: g++ 12
// destroys a temporary of a co_await expression twice.
template <typename R>
asio::awaitable<R> sur_fil_principal(std::function<R()> f) {
  auto initiation = [f = std::move(f)](auto gestionnaire) mutable {
    auto executeur = asio::get_associated_executor(gestionnaire);
    auto g = std::make_shared<decltype(gestionnaire)>(std::move(gestionnaire));
    cadre::sur_thread_principal([f, g, executeur] {
      auto r = std::make_shared<R>(f());
      asio::post(executeur, [g, r] { (*g)(std::move(*r)); });
    });
  };
  co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(R)>(std::move(initiation),
                                                                                  asio::use_awaitable);
}
