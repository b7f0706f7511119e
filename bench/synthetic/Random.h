#pragma once
// Deterministic randomness for the synthetic dump: every decision is a function of the seed and
// of what it is about (a folder, a file's ordinal, a record number), so that any part of the
// dump can be made on any thread, in any order, and comes out the same.
#include <cmath>
#include <cstdint>

namespace tarvelo::synthetic {

constexpr uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

constexpr uint64_t Hash(uint64_t a, uint64_t b) { return Mix(Mix(a) ^ (b + 0x632BE59BD9B4E019ull)); }
constexpr uint64_t Hash(uint64_t a, uint64_t b, uint64_t c) { return Hash(Hash(a, b), c); }
constexpr uint64_t Hash(uint64_t a, uint64_t b, uint64_t c, uint64_t d) { return Hash(Hash(a, b, c), d); }

// What a hash is about, so that two kinds of decision on the same numbers never share a stream.
enum class TTopic : uint64_t { Shape = 1, Layout, FileChoice, FileName, LinkName, Record, Clusters, Deleted };

class TRng {
public:
  explicit TRng(uint64_t seed) : State(seed) {}
  uint64_t Next() { return Mix(State += 0x9E3779B97F4A7C15ull); }
  // [0, 1)
  double Uniform() { return double(Next() >> 11) * 0x1.0p-53; }
  uint64_t Below(uint64_t n) { return n ? Next() % n : 0; }
  // Inclusive range.
  int64_t Range(int64_t lo, int64_t hi) { return lo + int64_t(Below(uint64_t(hi - lo + 1))); }
  bool Chance(double p) { return Uniform() < p; }
  double Gauss() {
    const double u = 1.0 - Uniform(), v = Uniform();
    return std::sqrt(-2.0 * std::log(u)) * std::cos(6.283185307179586 * v);
  }
  double LogNormal(double median, double sigma) { return median * std::exp(sigma * Gauss()); }
  double Pareto(double alpha) { return std::pow(1.0 - Uniform(), -1.0 / alpha); }

  // An index into weights[0..count), chosen in proportion to them.
  template <class T>
  size_t Weighted(const T* weights, size_t count) {
    double total = 0;
    for (size_t i = 0; i < count; ++i) total += weights[i];
    double x = Uniform() * total;
    for (size_t i = 0; i < count; ++i)
      if ((x -= weights[i]) < 0) return i;
    return count - 1;
  }

private:
  uint64_t State;
};

}  // namespace tarvelo::synthetic
