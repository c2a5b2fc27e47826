// The terminal's Open dialog as a model, without a terminal: where it starts, what a folder
// lists under each filter, typed patterns, entering folders and choosing a file.
#include "platform/terminal/open_model.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace platform::terminal {
namespace {

namespace fs = std::filesystem;

class TerminalOpenModel : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qvopen-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    for (const char* folder : {"zeta", "Alpha", ".hidden-folder"})
      fs::create_directory(dir_ + "/" + folder);
    for (const char* file : {"b.txt", "a.log", "C.TXT", ".hidden.txt", "notes", "zeta/in.txt"})
      std::ofstream(dir_ + "/" + file) << "x\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  OpenFileRequest Request(int filter = 0) const {
    OpenFileRequest request;
    request.file = dir_ + "/b.txt";
    request.filters = {{"Text Files", {"*.txt"}}, {"All Files", {"*.*"}}};
    request.filter = filter;
    return request;
  }
  static std::vector<std::string> Names(const OpenModel& model) {
    std::vector<std::string> names;
    for (const OpenModel::Entry& e : model.Entries())
      names.push_back(e.name + (e.folder ? "/" : ""));
    return names;
  }

  std::string dir_;
};

TEST_F(TerminalOpenModel, ListsFoldersThenTheFilesTheFilterLetsThrough) {
  struct Case {
    int filter;
    std::vector<std::string> names;
    std::string label;
  };
  const Case cases[] = {
      {0, {"../", "Alpha/", "zeta/", "C.TXT", "b.txt"}, "Text Files"},  // case ignored
      {1, {"../", "Alpha/", "zeta/", "C.TXT", "a.log", "b.txt", "notes"}, "All Files"},
      {7, {"../", "Alpha/", "zeta/", "C.TXT", "b.txt"}, "Text Files"},  // no such filter: the first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    const OpenModel model(Request(c.filter));
    EXPECT_EQ(model.Folder(), dir_);  // the last file's folder
    EXPECT_EQ(Names(model), c.names);
    EXPECT_EQ(model.TypeLabel(), c.label);
    EXPECT_EQ(model.Selected(), 0);
    EXPECT_TRUE(model.Problem().empty());
  }
}

TEST_F(TerminalOpenModel, StartsInTheInitialFolderOrTheCurrentOne) {
  OpenFileRequest request = Request();
  request.file = "*.txt";  // a pattern names no folder
  request.initialDir = dir_ + "/zeta/";
  EXPECT_EQ(OpenModel(request).Folder(), dir_ + "/zeta");
  request.initialDir = dir_ + "/no such folder";
  EXPECT_EQ(OpenModel(request).Folder(), fs::current_path().string());
}

TEST_F(TerminalOpenModel, TypedPatternsFilterAndAFilterChoiceDropsThem) {
  OpenModel model(Request());
  model.Name() = "*.log *.TXT";
  EXPECT_FALSE(model.Accept(model.Name()));
  EXPECT_EQ(Names(model),
            (std::vector<std::string>{"../", "Alpha/", "zeta/", "C.TXT", "a.log", "b.txt"}));
  EXPECT_EQ(model.TypeLabel(), "*.log;*.TXT");
  EXPECT_EQ(model.AnswerFilter(), -1);
  EXPECT_TRUE(model.Name().empty());
  model.NextFilter(-1);  // back from the first wraps to the last
  EXPECT_EQ(model.TypeLabel(), "All Files");
  EXPECT_EQ(model.AnswerFilter(), 1);
  EXPECT_EQ(Names(model).size(), 7u);
}

TEST_F(TerminalOpenModel, EnterGoesIntoFoldersAndChoosesFiles) {
  OpenModel model(Request());
  // The selection moves within the list; a file reached fills the name, a folder does not.
  model.Move(-5);
  EXPECT_EQ(model.Selected(), 0);
  model.Move(3);
  EXPECT_EQ(model.Name(), "C.TXT");
  model.Move(100);
  EXPECT_EQ(model.Selected(), 4);
  EXPECT_EQ(model.Name(), "b.txt");
  model.Select(2);
  EXPECT_EQ(model.Name(), "b.txt");
  // On a folder Enter enters it, whatever the name says.
  EXPECT_FALSE(model.AcceptSelection());
  EXPECT_EQ(model.Folder(), dir_ + "/zeta");
  EXPECT_EQ(Names(model), (std::vector<std::string>{"../", "in.txt"}));
  EXPECT_TRUE(model.Name().empty());
  model.Select(1);
  ASSERT_TRUE(model.AcceptSelection());
  EXPECT_EQ(model.Chosen(), dir_ + "/zeta/in.txt");
  // ".." and Up go to the folder above; a name typed is taken as it is, folder or file.
  EXPECT_FALSE(model.Accept(".."));
  EXPECT_EQ(model.Folder(), dir_);
  EXPECT_FALSE(model.Accept(dir_ + "/Alpha"));
  EXPECT_EQ(model.Folder(), dir_ + "/Alpha");
  model.Up();
  EXPECT_EQ(model.Folder(), dir_);
  EXPECT_TRUE(model.Accept("not there yet.txt"));
  EXPECT_EQ(model.Chosen(), dir_ + "/not there yet.txt");
  EXPECT_FALSE(model.Accept(""));
  model.Enter("/");
  model.Up();
  EXPECT_EQ(model.Folder(), "/");
  EXPECT_NE(Names(model).front(), "../");  // nothing above the root
}

}  // namespace
}  // namespace platform::terminal
