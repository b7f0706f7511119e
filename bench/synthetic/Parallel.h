/*
 * Threads draw indexes from a shared counter, so uneven work balances itself, and the call returns
 * after all of them have finished. The order of indexes across threads is not fixed.
 */
#pragma once
// Runs work(index, thread) for every index below count on `threads` threads.
#include <atomic>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvelo::synthetic {

template <class TWork>
void ParallelFor(unsigned threads, size_t count, TWork&& work) {
  std::atomic<size_t> next{0};
  std::exception_ptr failure;
  std::mutex lock;
  auto run = [&](unsigned thread) {
    try {
      for (size_t i; (i = next.fetch_add(1)) < count;) work(i, thread);
    } catch (...) {
      const std::lock_guard<std::mutex> guard(lock);
      if (!failure) failure = std::current_exception();
      // Stops the handing out of indexes; items already begun on other threads still run to their
      // end.
      next = count;
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(run, t);
  // The caller works as thread 0, so one thread starts no others.
  run(0);
  for (std::thread& t : pool) t.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tarvelo::synthetic
