// Reading an object's pairs against declared names: the later pair of a
// repeated key wins, other keys are refused, passed over or gathered once on
// their last pair, and the declared names are looked up once per pair however
// many there are.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "json/object_pairs.hpp"

namespace tarnwick::json {
namespace {

struct Object {
  std::vector<std::string> keys;
  std::vector<JsonMember> members;

  explicit Object(std::vector<std::string> names) : keys(std::move(names)) {
    for (std::size_t i = 0; i < keys.size(); ++i)
      members.push_back({keys[i], JsonValue::make_int(static_cast<std::int64_t>(i))});
  }
};

// Declared names with a count of the lookups made.
struct Declared {
  std::unordered_map<std::string_view, std::ptrdiff_t> index;
  std::size_t lookups = 0;

  explicit Declared(const std::vector<std::string>& names) {
    for (std::size_t i = 0; i < names.size(); ++i) index.emplace(names[i], static_cast<std::ptrdiff_t>(i));
  }
  auto finder() {
    return [this](std::string_view key) {
      ++lookups;
      const auto found = index.find(key);
      return found == index.end() ? std::ptrdiff_t{-1} : found->second;
    };
  }
};

std::vector<std::int64_t> positions(const std::vector<const JsonMember*>& pairs) {
  std::vector<std::int64_t> out;
  for (const JsonMember* pair : pairs) out.push_back(pair->value.int_value());
  return out;
}

TEST(ObjectPairs, TheLastPairOfADeclaredNameFillsItsSlot) {
  const std::vector<std::string> names = {"a", "b", "c"};
  Object object({"b", "a", "b", "x"});
  Declared declared(names);
  const JsonValue* slots[3] = {};
  std::vector<const JsonMember*> others;
  ASSERT_TRUE(read_object_pairs(object.members, declared.finder(), slots, OtherKeys::kIgnored, others));
  EXPECT_EQ(slots[0]->int_value(), 1);
  EXPECT_EQ(slots[1]->int_value(), 2);
  EXPECT_EQ(slots[2], nullptr);
  EXPECT_TRUE(others.empty());
  EXPECT_FALSE(read_object_pairs(object.members, declared.finder(), slots, OtherKeys::kRefused, others));
}

TEST(ObjectPairs, OtherKeysAreGatheredOnceOnTheirLastPairInDocumentOrder) {
  const std::vector<std::string> names = {"a"};
  for (const std::size_t extra : {3u, 20u}) {  // the scan and the hash map
    std::vector<std::string> keys = {"x", "a", "y", "x"};
    for (std::size_t i = 0; i < extra; ++i) keys.push_back("k" + std::to_string(i % 5));
    keys.push_back("y");
    Object object(keys);
    Declared declared(names);
    const JsonValue* slots[1] = {};
    std::vector<const JsonMember*> others;
    ASSERT_TRUE(read_object_pairs(object.members, declared.finder(), slots, OtherKeys::kGathered, others));
    std::vector<std::int64_t> expected = {3};  // the later "x"
    for (std::size_t i = 0; i < extra; ++i)
      if (i + 5 >= extra) expected.push_back(static_cast<std::int64_t>(4 + i));  // each k's last pair
    expected.push_back(static_cast<std::int64_t>(keys.size() - 1));  // the later "y"
    EXPECT_EQ(positions(others), expected) << extra;
    EXPECT_EQ(slots[0]->int_value(), 1);
  }
}

TEST(ObjectPairs, EachPairIsLookedUpOnceWhateverTheNumberOfDeclaredNames) {
  std::vector<std::string> names;
  for (int i = 0; i < 8000; ++i) names.push_back("field" + std::to_string(i));
  std::vector<std::string> keys = names;
  for (int i = 0; i < 8000; ++i) keys.push_back("other" + std::to_string(i));
  Object object(keys);
  Declared declared(names);
  std::vector<const JsonValue*> slots(names.size());
  std::vector<const JsonMember*> others;
  ASSERT_TRUE(read_object_pairs(object.members, declared.finder(), slots.data(), OtherKeys::kGathered, others));
  EXPECT_EQ(declared.lookups, keys.size());
  EXPECT_EQ(others.size(), 8000u);
  EXPECT_EQ(slots[7999]->int_value(), 7999);
}

}  // namespace
}  // namespace tarnwick::json
