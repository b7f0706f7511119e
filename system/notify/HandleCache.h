#pragma once
// A bounded map from folder handles to what they resolved to. Two generations: lookups that
// hit the older one move the entry to the newer; when the newer fills up, the older is dropped.
// Recently used folders stay, and memory never grows past twice the generation size.
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarvelo {

template <class TValue>
class THandleCache {
public:
  explicit THandleCache(size_t generationSize) : GenerationSize(generationSize) {}

  const TValue* Find(const std::string& key) {
    if (auto it = Young.find(key); it != Young.end()) return &it->second;
    auto it = Old.find(key);
    if (it == Old.end()) return nullptr;
    TValue value = std::move(it->second);
    Old.erase(it);
    return &Put(key, std::move(value));
  }

  const TValue& Put(const std::string& key, TValue value) {
    if (Young.size() >= GenerationSize) {
      Old = std::move(Young);
      Young.clear();
    }
    return Young.insert_or_assign(key, std::move(value)).first->second;
  }

  void Clear() {
    Young.clear();
    Old.clear();
  }
  size_t Size() const { return Young.size() + Old.size(); }

private:
  size_t GenerationSize;
  std::unordered_map<std::string, TValue> Young, Old;
};

}  // namespace tarvelo
