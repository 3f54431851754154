#pragma once

namespace test {

// How long a fixture waits for what a passing test always reaches: a load that ends, a dialog that
// opens, a request that arrives. The sanitizer build runs the suite with every core busy, where
// that can take several seconds; the bound only decides how late a failing test fails.
inline constexpr int kWaitMs = 15000;

} // namespace test
