#pragma once
// The random generator of every print effect. InRange(low, high) draws a whole number
// uniformly from low to high, both included. Seeded from the system unless a test seeds it.

#include <cstdint>
#include <random>

namespace platform {

class Random {
public:
    Random() : m_engine(std::random_device{}()) {}
    explicit Random(uint32_t seed) : m_engine(seed) {}

    int InRange(int low, int high)
    {
        if (high < low)
            return low;
        return std::uniform_int_distribution<int>(low, high)(m_engine);
    }
    void seed(uint32_t value) { m_engine.seed(value); }

private:
    std::mt19937 m_engine;
};

} // namespace platform
