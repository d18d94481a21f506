// The object fields and the game state are listed once (GAME_OBJECT_FIELDS, GameStateFields):
// the checksum, the trace, the state dump and the README's table must all follow that list, so a
// field added to it shows everywhere or fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/objects.h"
#include "record/trace.h"
#include "state_dump.h"

namespace {

#define FIELD_NAME(name) #name,
const std::vector<std::string> kObjectFields = {GAME_OBJECT_FIELDS(FIELD_NAME, FIELD_NAME)};
#undef FIELD_NAME

std::vector<std::string> StateNames() {
  std::vector<std::string> names;
  for (const rec::StateField& f : rec::GameStateFields()) names.emplace_back(f.Name);
  return names;
}

class FieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (GameObject& o : ObjectTable) o = GameObject{};
    for (const rec::StateField& f : rec::GameStateFields()) saved_.push_back(*f.Value);
  }
  void TearDown() override {
    for (GameObject& o : ObjectTable) o = GameObject{};
    size_t i = 0;
    for (const rec::StateField& f : rec::GameStateFields()) {
      *const_cast<int32_t*>(f.Value) = saved_[i++];
    }
  }
  std::vector<int32_t> saved_;
};

// The names in backquotes in the second cell of the README's row for key, after its last colon.
std::vector<std::string> ReadmeNames(const std::string& key) {
  std::ifstream in(std::string(VORTANE_SOURCE_DIR) + "/README.md");
  std::string line;
  const std::string start = "| `" + key + "` | ";
  while (std::getline(in, line)) {
    if (line.rfind(start, 0) != 0) continue;
    std::string cell = line.substr(start.size());
    cell = cell.substr(0, cell.find(" |"));
    if (size_t colon = cell.rfind(": "); colon != std::string::npos) cell = cell.substr(colon);
    std::vector<std::string> names;
    const std::regex quoted("`([A-Za-z0-9]+)`");
    for (std::sregex_iterator m(cell.begin(), cell.end(), quoted), end; m != end; ++m) {
      names.push_back((*m)[1]);
    }
    return names;
  }
  return {};
}

TEST_F(FieldsTest, TheReadmeTableListsEveryFieldInOrder) {
  EXPECT_EQ(ReadmeNames("GameState"), StateNames());
  EXPECT_EQ(ReadmeNames("ObjectTable"), kObjectFields);
}

TEST_F(FieldsTest, EachStateWordHasOneNameAndOneGlobal) {
  std::set<std::string> names;
  std::set<const int32_t*> globals;
  for (const rec::StateField& f : rec::GameStateFields()) {
    EXPECT_TRUE(names.insert(f.Name).second) << f.Name << " twice";
    EXPECT_TRUE(globals.insert(f.Value).second) << f.Name << " reads a global named before";
  }
}

// A checkpoint that missed a word would let a game that went differently pass as the same.
TEST_F(FieldsTest, TheChecksumCoversEveryObjectWordAndStateWord) {
  ObjectTable[7].InUse = 1;
  const uint32_t before = rec::StateChecksum();
#define CHANGES_CHECKSUM(name)                                          \
  {                                                                     \
    GameObject saved = ObjectTable[7];                                  \
    ++ObjectTable[7].name;                                              \
    EXPECT_NE(rec::StateChecksum(), before) << "object word " << #name; \
    ObjectTable[7] = saved;                                             \
  }
#define SKIP_FUNCTION(name)
  GAME_OBJECT_FIELDS(CHANGES_CHECKSUM, SKIP_FUNCTION)
#undef CHANGES_CHECKSUM
#undef SKIP_FUNCTION
  ObjectTable[7].Update = nullptr;
  for (const rec::StateField& f : rec::GameStateFields()) {
    int32_t* value = const_cast<int32_t*>(f.Value);
    ++*value;
    EXPECT_NE(rec::StateChecksum(), before) << "state word " << f.Name;
    --*value;
  }
  EXPECT_EQ(rec::StateChecksum(), before);
}

// The trace and the dump give each state word under its own name, and each object word in
// field order.
TEST_F(FieldsTest, TheTraceAndTheDumpNameEveryWordAsTheListDoes) {
  int32_t next = 1000;
  for (const rec::StateField& f : rec::GameStateFields()) *const_cast<int32_t*>(f.Value) = next++;
  const std::string line = rec::TraceWriter(nullptr).Line(1, 0);
  const nlohmann::ordered_json dump = replay::DumpState(replay::RunRecord{});
  next = 1000;
  for (const rec::StateField& f : rec::GameStateFields()) {
    const std::string pair = "\"" + std::string(f.Name) + "\":" + std::to_string(next);
    EXPECT_NE(line.find(pair), std::string::npos) << pair << " not in the trace: " << line;
    EXPECT_EQ(dump["GameState"][f.Name], next) << f.Name;
    ++next;
  }

  ObjectTable[3].InUse = 1;
  const nlohmann::ordered_json object = replay::DumpState(replay::RunRecord{})["ObjectTable"][0];
  std::vector<std::string> keys;
  for (const auto& item : object.items()) keys.push_back(item.key());
  std::vector<std::string> want = {"Slot"};
  want.insert(want.end(), kObjectFields.begin(), kObjectFields.end());
  EXPECT_EQ(keys, want);
}

}  // namespace
