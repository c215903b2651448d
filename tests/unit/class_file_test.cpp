// The class file as one value: written by the converter, read back by the
// one reader that the preview and the extractor share.
#include <gtest/gtest.h>

#include "classfile/class_file.h"
#include "extract.h"
#include "preview.h"

// A class file as the converter writes it.
static ClassFile Written() {
  // Every field the tests compare is set; each call builds a fresh value, which the test below
  // compares against field by field.
  ClassFile file;
  file.Mesh = "Crate";
  file.Package = "MyGame";
  file.Parent = "Pawn";
  file.Lod = LodSetting{false, 2, 7};
  file.FrameCount = 9;
  // A leading space, a 20-character name ending in a space and a missing rate must all survive the
  // round trip.
  file.Sequences = {{"Idle", 0, 1, std::nullopt}, {" Lead", 1, 2, 15.0f}, {"A name of twenty ch ", 3, 6, 12.5f}};
  file.MeshScale = {"0.125", "0.125", "0.25"};
  // Slots are keyed by number and need not be contiguous; the options stay one string.
  file.Textures = {{0, {"CrateSide"}}, {3, {"CrateTop", "FLAGS=2 LODSET=2"}}};
  file.CollisionHeight = 12;
  file.CollisionRadius = 20;
  return file;
}

TEST(ClassFile, WhatIsWrittenReadsBack) {
  // The round trip: ClassFileText renders the value and ReadClassFile parses it for the mesh named
  // Crate.
  const ClassFile file = ReadClassFile(ClassFileText(Written()), "Crate");
  EXPECT_EQ(file.Mesh, "Crate");
  EXPECT_EQ(file.Package, "MyGame");
  EXPECT_EQ(file.Parent, "Pawn");
  ASSERT_TRUE(file.Lod);
  EXPECT_EQ(file.Lod->Style, 2);
  EXPECT_EQ(file.Lod->Frame, 7);
  // ZeroTexture was never set on the written value, so it reads back false.
  EXPECT_FALSE(file.ZeroTexture);
  ASSERT_EQ(file.Sequences.size(), 3u);
  for (size_t i = 0; i < 3; i++) {
    EXPECT_EQ(file.Sequences[i].Name, Written().Sequences[i].Name) << i;
    EXPECT_EQ(file.Sequences[i].StartFrame, Written().Sequences[i].StartFrame) << i;
    EXPECT_EQ(file.Sequences[i].FrameCount, Written().Sequences[i].FrameCount) << i;
    EXPECT_EQ(file.Sequences[i].Rate, Written().Sequences[i].Rate) << i;
  }
  EXPECT_EQ(file.MeshScale, Written().MeshScale);
  ASSERT_EQ(file.Textures.size(), 2u);
  EXPECT_EQ(file.Textures.at(0).Name, "CrateSide");
  EXPECT_EQ(file.Textures.at(3).Name, "CrateTop");
  EXPECT_EQ(file.Textures.at(3).Options, "FLAGS=2 LODSET=2");
  // Every line the converter writes lands in a field, so nothing is left over as another command.
  EXPECT_TRUE(file.OtherCommands.empty());
}

// The preview marks, and the extractor gives back, the same sequences of a
// class file, whoever wrote it.
TEST(ClassFile, PreviewAndExtractorReadTheSameSequences) {
  struct Case {
    const char* What;
    std::string Text;
    std::vector<std::pair<std::string, long>> Sequences;  // names and start frames
  };
  // Each case pairs a class text with the sequences both readers must give back: in the second a
  // lowercase all in first place is dropped, in the third an ALL in third place is kept, in the
  // fourth only the Still starting at 4 comes back, with one All, in the fifth a start frame with
  // a sign reads as 0 and a name runs on up to STARTFRAME, and in the last #execute is no exec
  // line.
  const Case cases[] = {
      {"the converter's own", ClassFileText(Written()), {{"Idle", 0}, {" Lead", 1}, {"A name of twenty ch ", 3}}},
      {"another tool's, All without Still",
       "#exec MESH SEQUENCE MESH=m SEQ=all STARTFRAME=0 NUMFRAMES=9\n"
       "#exec MESH SEQUENCE MESH=m SEQ=Walk STARTFRAME=0 NUMFRAMES=9\n"
       "#exec MESH SEQUENCE MESH=m SEQ=Still STARTFRAME=4 NUMFRAMES=5\n",
       {{"Walk", 0}, {"Still", 4}}},
      {"All in the third place",
       "#exec MESH SEQUENCE MESH=m SEQ=Idle STARTFRAME=0 NUMFRAMES=1\n"
       "#exec MESH SEQUENCE MESH=m SEQ=Walk STARTFRAME=1 NUMFRAMES=4\n"
       "#exec MESH SEQUENCE MESH=m SEQ=ALL STARTFRAME=5 NUMFRAMES=4\n",
       {{"Idle", 0}, {"Walk", 1}, {"ALL", 5}}},
      {"a script's own All and Still after the converter's",
       "#forceexec MESH SEQUENCE MESH=m                SEQ=All              STARTFRAME=0   NUMFRAMES=9\r\n"
       "#forceexec MESH SEQUENCE MESH=m                SEQ=Still            STARTFRAME=0   NUMFRAMES=1\r\n"
       "#forceexec MESH SEQUENCE MESH=m                SEQ=All              STARTFRAME=0   NUMFRAMES=4  \r\n"
       "#forceexec MESH SEQUENCE MESH=m                SEQ=Still            STARTFRAME=4   NUMFRAMES=5  \r\n",
       {{"All", 0}, {"Still", 4}}},
      {"a name followed by other text, and a start frame with a sign",
       "#forceexec MESH SEQUENCE MESH=m                SEQ=Signed           STARTFRAME=+5  NUMFRAMES=2  \r\n"
       "#forceexec MESH SEQUENCE MESH=m                SEQ=Fire X=1         STARTFRAME=2   NUMFRAMES=7  \r\n",
       {{"Signed", 0}, {"Fire X=1", 2}}},
      {"#exec lines in mixed case",
       "  #ExEc\tmesh  Sequence mesh=m seq=Run Fast   StartFrame=3   NUMFRAMES=2\n"
       "#FORCEEXEC Mesh Sequence MESH=m SEQ=Jump STARTFRAME=5 NUMFRAMES=1 RATE=15\n"
       "#execute MESH SEQUENCE MESH=m SEQ=Not STARTFRAME=6 NUMFRAMES=1\n",
       {{"Run Fast", 3}, {"Jump", 5}}},
  };
  for (const Case& c : cases) {
    // Both readers get the same text, mesh name and frame count of 9, so any difference comes from
    // the readers alone.
    const std::vector<ClassSequence> marked = MarkedSequences(ReadClassFile(c.Text, "m"), 9);
    Warnings warnings;
    const ClassFacts facts = ReadClassFacts(c.Text, "m", 9, warnings);
    ASSERT_EQ(marked.size(), c.Sequences.size()) << c.What;
    ASSERT_EQ(facts.Sequences.size(), c.Sequences.size()) << c.What;
    for (size_t i = 0; i < c.Sequences.size(); i++) {
      EXPECT_EQ(marked[i].Name, c.Sequences[i].first) << c.What;
      EXPECT_EQ(marked[i].StartFrame, c.Sequences[i].second) << c.What;
      EXPECT_EQ(facts.Sequences[i].Name, c.Sequences[i].first) << c.What;
      EXPECT_EQ(facts.Sequences[i].StartFrame, c.Sequences[i].second) << c.What;
    }
  }
}

TEST(ClassFile, OtherToolsValuesAsFarAsTheyRead) {
  // The parent comes from the class line and the package from the LodMesh'Pkg.m' reference.
  const ClassFile file = ReadClassFile(
      "class m extends Actor;\n"
      "#exec MESH IMPORT MESH=m LODSTYLE=300 ZEROTEX=1\n"
      "#exec MESH ORIGIN MESH=m X=0\n#exec MESH ORIGIN MESH=m X=1\n#exec MESHMAP NEW MESHMAP=m\n"
      "#exec MESHMAP SCALE MESHMAP=m X=0.1 Z=0.2\n"
      "#exec TEXTURE IMPORT NAME=Jtex1 FILE=Textures\\Old.pcx\n#exec TEXTURE IMPORT NAME=JTEX1 FILE=Art\\Skin.v2.pcx\n"
      "#exec MESHMAP SETTEXTURE MESHMAP=m NUM=1 TEXTURE=jtex1\n#exec MESHMAP SETTEXTURE MESHMAP=m NUM=2 TEXTURE=None\n"
      "defaultproperties\n{\n\tMesh=LodMesh'Pkg.m'\n}\n",
      "m");
  EXPECT_EQ(file.Mesh, "m");
  EXPECT_EQ(file.Parent, "Actor");
  EXPECT_EQ(file.Package, "Pkg");
  EXPECT_TRUE(file.ZeroTexture);
  EXPECT_FALSE(file.Lod);
  EXPECT_TRUE(file.LodUnreadable);  // a style above 255
  // SCALE gave no Y, which reads back as an empty string.
  EXPECT_EQ(file.MeshScale, (std::array<std::string, 3>{"0.1", "", "0.2"}));
  // The last import of a name, in any case; a slot whose texture has none shows nothing.
  ASSERT_EQ(file.Textures.size(), 1u);
  // Only the last extension goes: Art\Skin.v2.pcx gives Skin.v2.
  EXPECT_EQ(file.Textures.at(1).Name, "Skin.v2");
  // The mesh's own map, which the import line makes, is no line a script can
  // give back; its origin is.
  EXPECT_EQ(file.OtherCommands, (std::vector<std::string>{"MESHMAP NEW"}));
  // Of the two ORIGIN lines the second wins, so X is 1.
  ASSERT_TRUE(file.Origin);
  EXPECT_EQ((*file.Origin)[0], "1");
}

// The mesh's own lines go into the value; every other directive, for a twin
// mesh, a second skin or another command, is kept as a line, and so is
// every default property that the converter does not write.
TEST(ClassFile, LinesOfOtherMeshesAndCommandsAreKept) {
  // One script holding a mesh Gun, its twin GunL, textures, a sound and a package load; the mesh
  // name differs in case between lines.
  const std::string text =
      "#exec MESH IMPORT MESH=Gun ANIVFILE=Models\\Gun_a.3d DATAFILE=Models\\Gun_d.3d X=0 lodset=2\n"
      "#exec MESH SEQUENCE MESH=gun SEQ=Fire STARTFRAME=0 NUMFRAMES=2 GROUP=Attack\n"
      "#exec MESH NOTIFY MESH=Gun SEQ=fire TIME=0.5 FUNCTION=Bang\n"
      "#exec MESH IMPORT MESH=GunL ANIVFILE=Models\\Gun_a.3d DATAFILE=Models\\Gun_d.3d UNMIRROR=1\n"
      "#exec MESH SEQUENCE MESH=GunL SEQ=Fire STARTFRAME=0 NUMFRAMES=2\n"
      "#exec TEXTURE IMPORT NAME=Skin FILE=Models\\Skin.pcx FLAGS=2\n"
      "#exec TEXTURE IMPORT NAME=Spare FILE=Models\\Spare.pcx\n"
      "#exec MESHMAP SETTEXTURE MESHMAP=gun NUM=0 TEXTURE=Skin\n"
      "#exec AUDIO IMPORT FILE=Sounds\\Bang.wav NAME=Bang  \t\n"
      "#exec OBJ LOAD FILE=..\\Textures\\Skins.utx\n"
      "defaultproperties\n{\n  DrawType=DT_Mesh\n  // a comment\n\n  drawscale = 0.5 \n  CollisionHeight=12\n"
      "\tSkin=Texture'Spare'\n}\n";
  struct Case {
    const char* Model;
    std::string Mesh;
    std::vector<std::string> ExecLines;
  };
  const Case cases[] = {
      // The import of the model's own name, though a twin's follows it.
      {"Gun", "Gun",
       {"MESH IMPORT MESH=GunL ANIVFILE=Models\\Gun_a.3d DATAFILE=Models\\Gun_d.3d UNMIRROR=1",
        "MESH SEQUENCE MESH=GunL SEQ=Fire STARTFRAME=0 NUMFRAMES=2", "TEXTURE IMPORT NAME=Spare FILE=Models\\Spare.pcx",
        "AUDIO IMPORT FILE=Sounds\\Bang.wav NAME=Bang", "OBJ LOAD FILE=..\\Textures\\Skins.utx"}},
      // Without one, the last import.
      {"Rifle", "GunL",
       {"MESH IMPORT MESH=Gun ANIVFILE=Models\\Gun_a.3d DATAFILE=Models\\Gun_d.3d X=0 lodset=2",
        "MESH SEQUENCE MESH=gun SEQ=Fire STARTFRAME=0 NUMFRAMES=2 GROUP=Attack",
        "MESH NOTIFY MESH=Gun SEQ=fire TIME=0.5 FUNCTION=Bang",
        "TEXTURE IMPORT NAME=Skin FILE=Models\\Skin.pcx FLAGS=2", "TEXTURE IMPORT NAME=Spare FILE=Models\\Spare.pcx",
        "MESHMAP SETTEXTURE MESHMAP=gun NUM=0 TEXTURE=Skin", "AUDIO IMPORT FILE=Sounds\\Bang.wav NAME=Bang",
        "OBJ LOAD FILE=..\\Textures\\Skins.utx"}},
  };
  // Only the chosen mesh's import, sequences, notifies and texture lines leave ExecLines; with
  // Rifle, GunL is chosen, so Gun's lines, the Skin import and the slot line giving it to gun stay
  // as lines while GunL's own two go into the value.
  for (const Case& c : cases) {
    const ClassFile file = ReadClassFile(text, c.Model);
    EXPECT_EQ(file.Mesh, c.Mesh);
    // ExecLines come back without the #exec prefix and with trailing spaces and the tab removed.
    EXPECT_EQ(file.ExecLines, c.ExecLines) << c.Model;
    // DrawType and CollisionHeight are dropped, as are the comment and blank line; drawscale keeps
    // its inner spaces but loses the trailing one.
    EXPECT_EQ(file.Properties, (std::vector<std::string>{"drawscale = 0.5", "Skin=Texture'Spare'"}));
  }
  // Mesh names match in any case: gun finds the import of Gun.
  const ClassFile gun = ReadClassFile(text, "gun");
  // ImportOptions are what follows the file names on the import line.
  EXPECT_EQ(gun.ImportOptions, "X=0 lodset=2");
  ASSERT_EQ(gun.Sequences.size(), 1u);
  EXPECT_EQ(gun.Sequences[0].Group, "Attack");
  ASSERT_EQ(gun.Notifies.size(), 1u);
  // The notify keeps its sequence name as written, fire, not Fire.
  EXPECT_EQ(gun.Notifies[0].Sequence, "fire");
  EXPECT_EQ(gun.Notifies[0].Time, "0.5");
  EXPECT_EQ(gun.Notifies[0].Function, "Bang");
  // The slot's options come from the Skin import's FLAGS=2.
  EXPECT_EQ(gun.Textures.at(0).Options, "FLAGS=2");
}
