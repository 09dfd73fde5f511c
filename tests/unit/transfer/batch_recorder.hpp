#pragma once

#include "transfer/relay.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace qj::testing {

// The events of the batches a relay hands on, each as the page receives it,
// in order. Each batch is taken at once.
class BatchRecorder {
public:
    StreamBatchSink sink()
    {
        return [this](std::string batch, std::function<void()> taken) {
            record(batch);
            taken();
        };
    }
    void record(std::string const& batch)
    {
        std::lock_guard lock(m_mutex);
        for (auto const& event : nlohmann::ordered_json::parse(batch))
            m_events.push_back(event.dump());
    }
    std::vector<std::string> events() const
    {
        std::lock_guard lock(m_mutex);
        return m_events;
    }
    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_events.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_events;
};

}
