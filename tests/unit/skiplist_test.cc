/*
 * These tests pin the scheduler's skip list, in which a task is filed under a 32-bit key made of a
 * time and the task's letter. The fixture gives each test a fresh list and a pool of tasks, and
 * the tests change the list through queue_task, dequeue_task and the sl_ functions. They then look
 * at it in three ways: by walking the bottom chain, by checking every level's chain, or by
 * capturing the printed dump. Two tests overwrite the list's random state to fix the heights
 * drawn.
 */
#include "skiplist/skiplist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "../support/capture.h"
#include "taskset/run_state.h"

namespace tickplan {
namespace {

class SkipListTest : public ::testing::Test {
 protected:
  // Tasks are all added here, before any test takes a pointer from Task(); a later push_back could
  // move the vector's storage and leave the list pointing at old addresses. The run starts without
  // streams, and Dump lends it one only while printing.
  void SetUp() override {
    begin_run({nullptr, nullptr, nullptr});
    list_ = sl_new();
    list_->tag = 'M';
    for (char id : std::string("Zabcdefgh")) {
      task t{};
      t.sys_id = id;
      t.state = TASK_READY;
      tasks_.push_back(t);
    }
  }
  void TearDown() override { sl_free(list_); }
  task* Task(char id) {
    for (task& t : tasks_) {
      if (t.sys_id == id) return &t;
    }
    return nullptr;
  }
  // The letters and times of the list in level-0 order.
  std::string Order() {
    std::string out;
    // The chain ends at the NIL node, not at a null pointer, so loops must compare with NIL.
    for (skipnode* x = first_node(list_); x != NIL; x = x->forward[0]) {
      out += std::to_string(node_time(x)) + x->item->sys_id + ' ';
    }
    return out;
  }
  std::string Dump() {
    testing::capture text;
    std::FILE* f = testing::open_capture(text);
    run().out = f;
    dump_list(list_);
    // The run lets go of the stream before it is closed, and closing flushes what is buffered
    // before the text is read.
    run().out = nullptr;
    std::fclose(f);
    return text.text;
  }
  // Checks every level's chain: ascending keys, ending at NIL, and the
  // header empty above the list's level.
  void CheckInvariants() {
    for (int i = 0; i < MAX_LEVELS; ++i) {
      skipnode* x = list_->header->forward[i];
      if (i > list_->level) {
        EXPECT_EQ(x, NIL) << "level " << i;
        continue;
      }
      int32_t last = INT32_MIN;
      for (; x != NIL; x = x->forward[i]) {
        EXPECT_GT(x->key, last);
        last = x->key;
      }
    }
    // Together with the check above, this makes the level exactly the highest one in use. Level 0
    // is exempt because an empty list has it too.
    if (list_->level > 0) {
      EXPECT_NE(list_->header->forward[list_->level], NIL);
    }
  }

  skiplist* list_ = nullptr;
  std::vector<task> tasks_;
};

TEST(SchedKey, ValueInTheHighHalfLetterInTheLow) {
  EXPECT_EQ(static_cast<uint32_t>(sched_key(-1, 'a')), 0xFFFF0061u);
  // A char of 0xFF may be negative; it must fill only the low byte, because sign extension would
  // spill into the time half. Even this largest key stays below NIL_KEY, so no task can sort
  // behind the end marker.
  EXPECT_EQ(sched_key(32767, static_cast<char>(0xFF)), 0x7FFF00FF);
  EXPECT_LT(sched_key(32767, static_cast<char>(0xFF)), NIL_KEY);
  EXPECT_LT(sched_key(5, 'Z'), sched_key(5, 'a'));
  EXPECT_LT(sched_key(4, 'x'), sched_key(5, 'Z'));
}

TEST_F(SkipListTest, EmptyList) {
  EXPECT_TRUE(sl_empty(list_));
  EXPECT_EQ(first_node(list_), NIL);
  EXPECT_EQ(node_time(NIL), 32767);
  EXPECT_EQ(list_->level, 0);
  EXPECT_EQ(Dump(), "M |NIL\n\n");
}

// Both ends of the int16_t range are queued to show that times compare as signed. At time 5, 'Z'
// (0x5A) comes before 'a' (0x61) by character code.
TEST_F(SkipListTest, OrdersByValueThenLetterNegativeFirst) {
  queue_task(list_, 5, Task('b'));
  queue_task(list_, 5, Task('a'));
  queue_task(list_, 0, Task('c'));
  queue_task(list_, -1, Task('d'));
  queue_task(list_, 5, Task('Z'));
  queue_task(list_, -32768, Task('e'));
  queue_task(list_, 32767, Task('f'));
  EXPECT_EQ(Order(), "-32768e -1d 0c 5Z 5a 5b 32767f ");
  CheckInvariants();
}

TEST_F(SkipListTest, InsertOnAPresentKeyReplacesTheItemAndDrawsNothing) {
  ASSERT_TRUE(queue_task(list_, 3, Task('a')));
  int16_t bits = list_->random_bits;
  int16_t left = list_->bits_left;
  // The copy has the same letter and so the same key, but another address, which shows whether the
  // stored pointer was replaced.
  task other = *Task('a');
  EXPECT_FALSE(sl_insert(list_, sched_key(3, 'a'), &other));
  EXPECT_EQ(first_node(list_)->item, &other);
  EXPECT_EQ(first_node(list_)->forward[0], NIL);
  EXPECT_EQ(list_->random_bits, bits);
  EXPECT_EQ(list_->bits_left, left);
}

TEST_F(SkipListTest, DeleteRemovesByKeyAndIgnoresAbsentKeys) {
  queue_task(list_, 1, Task('a'));
  queue_task(list_, 2, Task('b'));
  // Time and letter must both match: 1 and 'b' are each present, but not in the same node.
  EXPECT_FALSE(dequeue_task(list_, 1, Task('b')));
  EXPECT_FALSE(sl_delete(list_, NIL_KEY));
  EXPECT_EQ(Order(), "1a 2b ");
  EXPECT_TRUE(dequeue_task(list_, 1, Task('a')));
  EXPECT_EQ(Order(), "2b ");
  EXPECT_TRUE(sl_delete(list_, first_node(list_)->key));
  EXPECT_TRUE(sl_empty(list_));
  EXPECT_EQ(list_->level, 0);
}

TEST_F(SkipListTest, SearchFindsPresentKeysOnly) {
  queue_task(list_, 7, Task('c'));
  task* found = nullptr;
  EXPECT_FALSE(sl_search(list_, sched_key(7, 'd'), &found));
  EXPECT_EQ(found, nullptr);
  EXPECT_TRUE(sl_search(list_, sched_key(7, 'c'), &found));
  EXPECT_EQ(found, Task('c'));
}

TEST_F(SkipListTest, LevelRisesByAtMostOneAndFallsBackAfterDeletion) {
  // Sixteen zero draws in a row give the highest level every time; the list
  // still climbs one level per insertion.
  for (int16_t i = 0; i < 20; ++i) {
    // A zero draw means one level higher, so the state is reset before each insertion to ask for
    // the full height again.
    list_->random_bits = 0;
    list_->bits_left = 16;
    int16_t before = list_->level;
    queue_task(list_, i, Task('a'));
    EXPECT_EQ(list_->level, std::min<int16_t>(before + 1, MAX_LEVELS - 1));
    CheckInvariants();
  }
  EXPECT_EQ(list_->level, MAX_LEVELS - 1);
  for (int16_t i = 19; i >= 0; --i) {
    dequeue_task(list_, i, Task('a'));
    CheckInvariants();
  }
  EXPECT_EQ(list_->level, 0);
  EXPECT_TRUE(sl_empty(list_));
}

TEST_F(SkipListTest, RandomLevelTakesSevenTwoBitDrawsPerWord) {
  // Each draw takes two bits; 00 raises the level and any other value ends it. The three calls use
  // 1, 2 and 3 draws, which leaves one of the seven, the top 01, so random_bits reads 1. Note that
  // bits_left counts draws, not bits.
  list_->random_bits = 0b01'01'00'00'10'00'11;  // draws from the low end
  list_->bits_left = 7;
  EXPECT_EQ(sl_random_level(list_), 0);  // 11
  EXPECT_EQ(sl_random_level(list_), 1);  // 00 10
  EXPECT_EQ(sl_random_level(list_), 2);  // 00 00 01
  EXPECT_EQ(list_->bits_left, 1);
  EXPECT_EQ(list_->random_bits, 1);
  EXPECT_EQ(sl_random_level(list_), 0);  // the last draw loads a fresh word
  EXPECT_EQ(list_->bits_left, 7);
}

TEST_F(SkipListTest, ManyInsertionsAndDeletionsKeepTheOrder) {
  std::vector<int16_t> times;
  // 7919 leaves 919 modulo 1000, which shares no factor with 1000, so the 300 times are distinct:
  // -500, 419, 338 and so on. With a single letter, a repeated time would replace a node instead
  // of adding one.
  for (int i = 0; i < 300; ++i)
    times.push_back(static_cast<int16_t>((i * 7919) % 1000 - 500));
  for (int16_t t : times) queue_task(list_, t, Task('b'));
  CheckInvariants();
  for (std::size_t i = 0; i < times.size(); i += 2)
    dequeue_task(list_, times[i], Task('b'));
  CheckInvariants();
  int16_t last = INT16_MIN;
  for (skipnode* x = first_node(list_); x != NIL; x = x->forward[0]) {
    EXPECT_GT(node_time(x), last);
    last = node_time(x);
  }
}

TEST_F(SkipListTest, DumpShowsTimesLettersAndStates) {
  Task('a')->state = TASK_READY;
  Task('b')->state = TASK_INACTIVE;
  // A state that is neither ready nor inactive prints as a question mark.
  Task('c')->state = 9;
  queue_task(list_, 5, Task('a'));
  queue_task(list_, 10, Task('b'));
  queue_task(list_, -2, Task('c'));
  EXPECT_EQ(Dump(), "M |-2('c',?)--> 5('a',r)--> 10('b',i)--> NIL\n\n");
}

}  // namespace
}  // namespace tickplan
