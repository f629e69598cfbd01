// Terms: interning, equality, the total order, relocation, words, hashing.
#include <gtest/gtest.h>

#include <memory>

#include "builders.hpp"
#include "ir/constant_pool.hpp"
#include "ir/describe.hpp"
#include "ir/order.hpp"
#include "ir/relocate.hpp"
#include "ir/siphash.hpp"

namespace tarnwick::ir {
namespace {
using namespace testing;

TEST(Describe, RefinedAnswersWithItsBase) {
  // describe and error_code look through both refinement layers to the int base.
  Node inner = refined(Int(), {bound(ConstraintKind::Gt, 0)});
  Node outer = refined(inner, {bound(ConstraintKind::Lt, 1)});
  EXPECT_EQ(describe(outer), "int");
  EXPECT_EQ(error_code(outer), "int_type");
  EXPECT_EQ(describe(list_of(Int())), "list");
  EXPECT_EQ(error_code(tuple_of({})), "tuple_type");
  // Passing true to Node::set gives the frozen variant, so its code is frozen_set_type.
  EXPECT_EQ(error_code(Node::set(true, intern_node(Int()))), "frozen_set_type");
  EXPECT_EQ(error_code(Node::placeholder(3)), "unresolved_recursion");
}

TEST(Interning, EqualCandidatesShareOneObject) {
  // Equal candidates are interned to a single object, so the pointers match; lists are keyed by
  // member order, which is why Str, Int gets a different list.
  NodeRef a = intern_node(list_of(Int()));
  NodeRef b = intern_node(list_of(Int()));
  EXPECT_EQ(a.get(), b.get());
  NodeList l1 = intern_node_list({Int(), Str()});
  NodeList l2 = intern_node_list({Int(), Str()});
  EXPECT_EQ(l1.get(), l2.get());
  EXPECT_NE(l1.get(), intern_node_list({Str(), Int()}).get());
}

TEST(Interning, FlagIsPartOfTheShallowKey) {
  // spelled_any is part of the interning key, so two objects are kept, yet structural equality and
  // compare both ignore the flag.
  NodeRef any = intern_node(Node::anything(true));
  NodeRef plain = intern_node(Node::anything(false));
  EXPECT_NE(any.get(), plain.get());
  EXPECT_TRUE(any->data()[0].spelled_any());
  EXPECT_TRUE(structurally_equal(any->data()[0], plain->data()[0]));
  EXPECT_EQ(compare(any->data()[0], plain->data()[0]), 0);
}

TEST(Interning, DeadEntriesAreNotResurrected) {
  const void* first;
  {
    NodeRef a = intern_node(Node::set(false, intern_node(Bytes())));
    first = a.get();
    EXPECT_EQ(a->data()[0].kind(), NodeKind::Set);
  }
  // The first entry may have died when `a` went out of scope; interning the same value again must
  // still give a node that reads correctly.
  NodeRef b = intern_node(Node::set(false, intern_node(Bytes())));
  EXPECT_EQ(b->data()[0].element().kind(), NodeKind::Bytes);
  (void)first;  // whether the memory is reused is unspecified; the value must be intact
}

TEST(Order, KindNumberThenPayload) {
  // compare orders first by kind number (NoneType, then Int, then Str); the flag passed to
  // Node::sequence puts the list before the tuple-with-tail; literals are ordered by pool index.
  EXPECT_LT(compare(NoneT(), Int()), 0);
  EXPECT_LT(compare(Int(), Str()), 0);
  EXPECT_LT(compare(list_of(Int()), Node::sequence(true, empty_node_list(), intern_node(Int()))), 0);
  EXPECT_LT(compare(Node::literal(3), Node::literal(10)), 0);
  // a proper prefix sorts first; an absent tail before a present one
  EXPECT_LT(compare(tuple_of({Int()}), tuple_of({Int(), Int()})), 0);
  EXPECT_LT(compare(tuple_of({Int()}), Node::sequence(true, intern_node_list({Int()}), intern_node(Int()))), 0);
  // optional field before required, names by raw bytes
  Node optional = make_record({field("a", Int(), false)}, {});
  Node required = make_record({field("a", Int(), true)}, {});
  EXPECT_LT(compare(optional, required), 0);
  EXPECT_FALSE(structurally_equal(optional, required));
}

TEST(Order, FieldsAreSortedByRawBytes) {
  Node record = make_record({field("b", Int()), field("a", Int()), field("ab", Int())}, {});
  ASSERT_EQ(record.fields().size(), 3u);
  EXPECT_EQ(record.fields()[0].name_view(), "a");
  EXPECT_EQ(record.fields()[1].name_view(), "ab");
  EXPECT_EQ(record.fields()[2].name_view(), "b");
}

TEST(Relocate, MapsIndicesAndShiftsBackEdges) {
  // With a zero shift and no pool indices in the term, relocate gives no value; with shift 3,
  // back_edge(2) becomes 5.
  EXPECT_FALSE(relocate(list_of(Node::back_edge(0)), {}, 0).has_value());
  auto shifted = relocate(Node::back_edge(2), {}, 3);
  ASSERT_TRUE(shifted);
  EXPECT_EQ(shifted->index(), 5u);

  // literal(0) maps to pool_map[0] = 7, and the Ge bound's value 1 is treated as a pool index and
  // maps to pool_map[1] = 8.
  std::vector<PoolIndex> pool_map{7, 8};
  Node term = union_of({Node::literal(0), refined(Int(), {bound(ConstraintKind::Ge, 1),
                                                          bound(ConstraintKind::MinLen, 1)})});
  Node moved = relocated(term, pool_map, 0);
  ASSERT_EQ(moved.kind(), NodeKind::Union);
  EXPECT_EQ(moved.members()[0].index(), 7u);
  const Node& r = moved.members()[1];
  EXPECT_EQ(r.constraints()[0].value, 8u);
  EXPECT_EQ(r.constraints()[1].value, 1u);  // a length is not a pool index
}

TEST(Relocate, UnchangedChildrenStayShared) {
  Node record = make_record({field("a", list_of(Int())), field("b", Node::literal(0))}, {});
  // The list field has nothing to relocate, so it keeps the same payload object; literal 0 maps to
  // 4.
  Node moved = relocated(record, std::vector<PoolIndex>{4}, 0);
  EXPECT_EQ(moved.fields()[0].node.first_payload(), record.fields()[0].node.first_payload());
  EXPECT_EQ(moved.fields()[1].node.index(), 4u);
}

TEST(Relocate, ResortsUnionMembers) {
  // pool positions swap, so the literal order must follow
  Node term = union_of({Node::literal(0), Node::literal(1)});
  // The map sends 0 to 5 and 1 to 2, so the relocated union must be re-sorted to 2 then 5.
  Node moved = relocated(term, std::vector<PoolIndex>{5, 2}, 0);
  EXPECT_EQ(moved.members()[0].index(), 2u);
  EXPECT_EQ(moved.members()[1].index(), 5u);
}

TEST(ConstantPool, DeduplicatesByValueKeyElseIdentity) {
  install_counting_handles();
  // The counter is shared by every test, so only the change from this baseline is checked.
  int before = live_handles();
  auto* one = reinterpret_cast<Handle>(0x10);
  auto* true_ = reinterpret_cast<Handle>(0x20);
  auto* one_float = reinterpret_cast<Handle>(0x30);
  auto* nan1 = reinterpret_cast<Handle>(0x40);
  auto* nan2 = reinterpret_cast<Handle>(0x50);
  {
    ConstantPool pool;
    // Int 1, boolean true and real 1.0 have different keys and get separate indices; inserting int
    // 1 again returns 0 and adds no reference.
    EXPECT_EQ(pool.insert(one, PoolKey::int64(1)), 0u);
    EXPECT_EQ(pool.insert(true_, PoolKey::boolean(true)), 1u);
    EXPECT_EQ(pool.insert(one_float, PoolKey::real_number(1.0)), 2u);
    EXPECT_EQ(pool.insert(one, PoolKey::int64(1)), 0u);
    // Identity keys depend only on the handle, so two different handles get separate entries, 3
    // and 4.
    EXPECT_EQ(pool.insert(nan1, PoolKey::of_identity(nan1)), 3u);
    EXPECT_EQ(pool.insert(nan2, PoolKey::of_identity(nan2)), 4u);
    PoolIndex zero = pool.insert(one, PoolKey::real_number(0.0));
    // 0.0 and −0.0 give the same key, and the equal str keys return the first entry whatever
    // handle comes second.
    EXPECT_EQ(pool.insert(one, PoolKey::real_number(-0.0)), zero);
    EXPECT_EQ(pool.insert(one, PoolKey::str("a")), pool.insert(true_, PoolKey::str("a")));
    // One reference is taken for each new entry: int 1, true, 1.0, the two identity keys, 0.0 and
    // "a", which makes 7.
    EXPECT_EQ(live_handles() - before, 7);
    ConstantPool copy = pool;
    // Copying a pool takes its own reference to every entry, doubling the count to 14; at()
    // returns nullptr past the end.
    EXPECT_EQ(live_handles() - before, 14);
    EXPECT_EQ(copy.at(2), one_float);
    EXPECT_EQ(copy.at(99), nullptr);
  }
  EXPECT_EQ(live_handles(), before);
}

TEST(ConstantPool, LayeredPoolExtendsItsBaseWithoutCopyingIt) {
  install_counting_handles();
  int before = live_handles();
  auto* one = reinterpret_cast<Handle>(0x70);
  auto* text = reinterpret_cast<Handle>(0x80);
  auto* other_one = reinterpret_cast<Handle>(0x90);
  auto* added = reinterpret_cast<Handle>(0xa0);
  ConstantPool sealed_copy;
  {
    auto base = std::make_unique<ConstantPool>();
    base->insert(one, PoolKey::int64(1));
    base->insert(text, PoolKey::str("a"));
    base->stand_alone();
    PoolKeys base_keys({{PoolKey::int64(1), 0}, {PoolKey::str("a"), 1}});
    // The layered pool finds base entries by value through base_keys; its counts show it takes no
    // new references to the base's two objects.
    ConstantPool layered = ConstantPool::layered_over(*base, base_keys);
    EXPECT_EQ(live_handles() - before, 2);  // the base's objects are not retained again
    EXPECT_EQ(layered.insert(other_one, PoolKey::int64(1)), 0u);  // found in the base by value
    // New entries are numbered after the base's two, so the first one added is index 2; inserting
    // it again returns 2, and only this entry adds a reference.
    EXPECT_EQ(layered.insert(added, PoolKey::int64(2)), 2u);      // numbered after the base
    EXPECT_EQ(layered.insert(added, PoolKey::int64(2)), 2u);
    EXPECT_EQ(layered.size(), 3u);
    EXPECT_EQ(layered.at(1), text);
    EXPECT_EQ(layered.at(2), added);
    EXPECT_EQ(layered.at(3), nullptr);
    EXPECT_EQ(live_handles() - before, 3);
    sealed_copy = layered;
    // stand_alone gives the copy its own reference to all three objects, so it stays readable
    // after the base and the layered pool are destroyed.
    sealed_copy.stand_alone();  // now holds its own reference to every object
    EXPECT_EQ(live_handles() - before, 3 + 3);
  }
  // The base and the layered pool are gone; the stand-alone copy reads on.
  EXPECT_EQ(sealed_copy.size(), 3u);
  EXPECT_EQ(sealed_copy.at(0), one);
  EXPECT_EQ(sealed_copy.at(2), added);
  EXPECT_EQ(live_handles() - before, 3);
  // Assigning an empty pool releases the copy's three references, bringing the count back to the
  // baseline.
  sealed_copy = ConstantPool();
  EXPECT_EQ(live_handles(), before);
}

int replaced_calls = 0;
TEST(ConstantPool, HandleOperationsAreInstalledOnce) {
  install_counting_handles();
  // A later installation (the module executed again) changes nothing.
  install_handle_ops({[](Handle) { ++replaced_calls; }, [](Handle) { ++replaced_calls; }});
  int before = live_handles();
  {
    ConstantPool pool;
    pool.insert(reinterpret_cast<Handle>(0x60), PoolKey::int64(6));
    ConstantPool copy = pool;
    EXPECT_EQ(live_handles() - before, 2);
  }
  EXPECT_EQ(live_handles(), before);
  EXPECT_EQ(replaced_calls, 0);
}

TEST(SipHash13, MatchesTheInterpretersBytesHashWithAZeroKey) {
  // Reference values: hash(b) of CPython built with SipHash-1-3 under
  // PYTHONHASHSEED=0, which keys the hash with zeros.
  auto hash_of = [](std::string_view bytes) {
    SipHasher13 h;
    h.write(bytes);
    return h.finish();
  };
  EXPECT_EQ(hash_of("hello, world"), 0xd792fbf81ec197f9ULL);
  // Bytes 0 to 63: the 15-byte prefix is one full 8-byte word plus a 7-byte tail, and the full
  // string is eight words with no tail.
  std::string counting;
  for (int i = 0; i < 64; ++i) counting.push_back(char(i));
  EXPECT_EQ(hash_of(counting.substr(0, 15)), 0xf30eb725bb91c9eaULL);
  EXPECT_EQ(hash_of(counting), 0x75e05fd5bbc870c6ULL);
  // Feeding in pieces gives the same value as feeding at once.
  SipHasher13 pieces;
  // The split falls inside the first word, so bytes must be buffered across write calls to give
  // the one-shot hash.
  pieces.write("hello");
  pieces.write(", world");
  EXPECT_EQ(pieces.finish(), hash_of("hello, world"));
}

}  // namespace
}  // namespace tarnwick::ir
