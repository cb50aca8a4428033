#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace zarvin::test
{

/** A peer that keeps sending from a thread of its own: calls send (0),
    send (1), ... with a pause between calls until it is destroyed, as a
    board, streamer or OSC program streaming to the program would. */
class RepeatingSender
{
public:
    RepeatingSender (std::chrono::milliseconds interval, std::function<void (int)> send)
        : thread (
              [this, interval, send = std::move (send)]
              {
                  for (int i = 0; !stopping; ++i)
                  {
                      send (i);
                      std::this_thread::sleep_for (interval);
                  }
              })
    {
    }

    ~RepeatingSender()
    {
        stopping = true;
        thread.join();
    }

private:
    std::atomic<bool> stopping{false};
    std::thread thread;
};

} // namespace zarvin::test
