// The page: one HTML file that holds the model, its sequences and textures,
// and the script that draws them with WebGL.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/core.h"
#include "core/platform.h"
#include "preview.h"

// The page's markup and script, from page.html and page.js.
extern const char PageTemplate[];
extern const char PageScript[];

namespace {

// The page's data blocks: a triangle of TriangleBytes bytes, its corners
// (16 bits each, little-endian), the texture bytes U and V of each corner,
// its texture number and its attribute byte; a vertex of X, Y and Z, 16 bits
// each, little-endian.
constexpr size_t TriangleBytes = 14, TriangleCorners = 0, TriangleUV = 6, TriangleNumber = 12,
                 TriangleAttributes = 13, VertexBytes = 6;

// "64 MiB"
std::string Mebibytes(uint64_t bytes) {
  return std::to_string(bytes >> 20) + " MiB";
}

}  // namespace

PageFrames ChoosePageFrames(int frameCount, int vertexCount, const std::vector<ClassSequence>& sequences,
                            uint64_t limit) {
  const uint64_t frameBytes = uint64_t{VertexBytes} * vertexCount;
  const uint64_t fitting = frameBytes == 0 ? UINT64_MAX : limit / frameBytes;  // frames the page can hold
  PageFrames page;
  if (static_cast<uint64_t>(frameCount) <= fitting) {
    for (int frame = 0; frame < frameCount; frame++) page.Frames.push_back(frame);
    return page;
  }
  std::vector<bool> start(frameCount, false);
  uint64_t starts = 0;
  for (const ClassSequence& sequence : sequences)
    if (sequence.StartFrame > 0 && sequence.StartFrame < frameCount && !start[sequence.StartFrame]) {
      start[sequence.StartFrame] = true;
      starts++;
    }
  // Frames 0, n, 2n ... and the starts off them; the starts on them are
  // counted by walking the multiples, n log n in all.
  for (int step = 2; step <= frameCount && starts < fitting; step++) {
    uint64_t count = (frameCount - 1) / step + 1 + starts;
    for (int frame = step; frame < frameCount; frame += step) count -= start[frame];
    if (count > fitting) continue;
    page.Step = step;
    for (int frame = 0; frame < frameCount; frame++)
      if (frame % step == 0 || start[frame]) page.Frames.push_back(frame);
    return page;
  }
  FatalError("the sequences' first frames alone, " + std::to_string(starts + 1) + " of them, take more than " +
             Mebibytes(MaxPageVertexBytes) + " of vertices; a page cannot hold them");
}

std::string PageFramesNote(const PageFrames& frames, int frameCount) {
  const int n = frames.Step;
  const char* suffix = n % 100 / 10 == 1 ? "th" : n % 10 == 1 ? "st" : n % 10 == 2 ? "nd" : n % 10 == 3 ? "rd" : "th";
  return "The page holds every " + std::to_string(n) + suffix + " frame and each sequence's first, " +
         std::to_string(frames.Frames.size()) + " of " + std::to_string(frameCount) +
         ": the vertices of every frame would take more than " + Mebibytes(MaxPageVertexBytes);
}

namespace {

// Writes text to the file; false once a write fails.
class PageOut {
 public:
  explicit PageOut(FILE* file) : file_(file) {}

  void Put(std::string_view text) { ok_ = ok_ && fwrite(text.data(), 1, text.size(), file_) == text.size(); }
  bool Ok() const { return ok_ && !ferror(file_); }

  // Base64, written in pieces.
  void PutBase64(const uint8_t* bytes, size_t size) {
    static constexpr char Digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string piece;
    piece.reserve(65536);
    for (size_t i = 0; i < size; i += 3) {
      const uint32_t group = bytes[i] << 16 | (i + 1 < size ? bytes[i + 1] << 8 : 0) | (i + 2 < size ? bytes[i + 2] : 0);
      piece += Digits[group >> 18];
      piece += Digits[group >> 12 & 63];
      piece += i + 1 < size ? Digits[group >> 6 & 63] : '=';
      piece += i + 2 < size ? Digits[group & 63] : '=';
      if (piece.size() >= 65532) {
        Put(piece);
        piece.clear();
      }
    }
    Put(piece);
  }

  // A data block of the page, which its script decodes: its bytes go in
  // between, as base64.
  void OpenBlock(const std::string& id) { Put("<script type=\"application/octet-stream\" id=\"" + id + "\">"); }
  void CloseBlock() { Put("</script>\n"); }
  void PutBlock(const std::string& id, const std::vector<uint8_t>& bytes) {
    OpenBlock(id);
    PutBase64(bytes.data(), bytes.size());
    CloseBlock();
  }

 private:
  FILE* file_;
  bool ok_ = true;
};

// A JSON string that stays one inside a <script> element: every byte outside
// printable ASCII, and '<', '>' and '&', as an escape. A byte above 127 is
// read as Latin-1, since names may come from any tool.
std::string Json(std::string_view text) {
  std::string out(1, '"');
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7E || c == '<' || c == '>' || c == '&' || c == '"' || c == '\\')
      out += Formatted("\\u%04x", byte);
    else
      out += c;
  }
  out += '"';
  return out;
}

// Numbers to the last bit, so that the page frames a view as the sheet does.
std::string Json(double value) {
  return std::isfinite(value) ? Formatted("%.17g", value) : "0";
}

// [item,...] and {"key":value,...}, items and values already JSON.
std::string JsonArray(const std::vector<std::string>& items) {
  std::string out = "[";
  for (const std::string& item : items) {
    if (out.size() > 1) out += ',';
    out += item;
  }
  out += ']';
  return out;
}

using JsonFields = std::vector<std::pair<std::string, std::string>>;
std::string JsonObject(const JsonFields& fields) {
  std::string out = "{";
  for (const auto& [key, value] : fields) {
    if (out.size() > 1) out += ',';
    out += Json(key);
    out += ':';
    out += value;
  }
  out += '}';
  return out;
}

template <class Values>
std::string JsonList(const Values& values) {
  std::vector<std::string> items;
  for (const auto& value : values) items.push_back(Json(static_cast<double>(value)));
  return JsonArray(items);
}

// Text for the page's title, as HTML.
std::string Html(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '<' || c == '>' || c == '&' || c == '"' || byte < 0x20 || byte > 0x7E)
      out += Formatted("&#%d;", byte);
    else
      out += c;
  }
  return out;
}

// Each view as the sheet frames it, in the page's units: the square drawing
// area spans 2. The page lists them in this order.
std::string ViewsJson(const Model& model) {
  JsonFields views;
  for (View view : {View::Front, View::Side, View::Top, View::ThreeQuarter}) {
    const Framing framing = MakeFraming(model, view, 2);
    views.emplace_back(ViewName(view),
                       JsonObject({{"right", JsonList(framing.Right)},
                                   {"up", JsonList(framing.Up)},
                                   {"forward", JsonList(framing.Forward)},
                                   {"scale", Json(framing.Scale)},
                                   {"centre", JsonList(std::array{framing.CentreX, framing.CentreY})}}));
  }
  return JsonObject(views);
}

// The centre of the box around every vertex, and the largest distance from
// it, for turning the model and for depth.
struct Ball {
  Vec3 Centre = {0, 0, 0};
  double Radius = 1;
};
Ball BallAround(const Model& model) {
  Vec3 low = {0, 0, 0}, high = {0, 0, 0};
  for (size_t i = 0; i < model.Vertices.size(); i++) {
    const MeshVertex& v = model.Vertices[i];
    const Vec3 p = {double(v.X), double(v.Y), double(v.Z)};
    for (int k = 0; k < 3; k++) {
      low[k] = i == 0 ? p[k] : std::min(low[k], p[k]);
      high[k] = i == 0 ? p[k] : std::max(high[k], p[k]);
    }
  }
  Ball ball;
  ball.Centre = {(low[0] + high[0]) / 2, (low[1] + high[1]) / 2, (low[2] + high[2]) / 2};
  for (const MeshVertex& v : model.Vertices) {
    const Vec3 d = Minus({double(v.X), double(v.Y), double(v.Z)}, ball.Centre);
    ball.Radius = std::max(ball.Radius, std::sqrt(Dot(d, d)));
  }
  return ball;
}

// All, Still, then the class file's, each with its frames and rate.
std::string SequencesJson(int frameCount, const std::vector<ClassSequence>& sequences) {
  std::vector<ClassSequence> listed = {{"All", 0, frameCount, std::nullopt}, {"Still", 0, 1, std::nullopt}};
  listed.insert(listed.end(), sequences.begin(), sequences.end());
  std::vector<std::string> items;
  for (const ClassSequence& sequence : listed) {
    const long count = std::clamp<long>(sequence.FrameCount, 0, frameCount - sequence.StartFrame);
    const double rate = sequence.Rate && *sequence.Rate > 0 && std::isfinite(*sequence.Rate) ? *sequence.Rate : 30;
    items.push_back(JsonObject({{"name", Json(sequence.Name)},
                                {"start", Json(static_cast<double>(sequence.StartFrame))},
                                {"count", Json(static_cast<double>(count))},
                                {"rate", Json(rate)}}));
  }
  return JsonArray(items);
}

// The bits of a look that the page reads, and where the blending lies.
enum LookBits { Drawn = 1, BothSides = 2, Masked = 4, Unlit = 8, BlendShift = 4 };

// How the engine draws each attribute byte, as bits the script reads.
std::string LooksJson() {
  std::vector<int> looks;
  for (int attributes = 0; attributes < 256; attributes++) {
    const Look look = EngineLook(static_cast<uint8_t>(attributes));
    looks.push_back((look.Drawn ? Drawn : 0) | (look.BothSides ? BothSides : 0) | (look.Masked ? Masked : 0) |
                    (look.Unlit ? Unlit : 0) | static_cast<int>(look.Blending) << BlendShift);
  }
  return JsonList(looks);
}

// The layout of the data blocks and of the look bits, which the script
// reads by.
std::string LayoutJson() {
  auto number = [](double value) { return Json(value); };
  return JsonObject({{"triangleBytes", number(TriangleBytes)},
                     {"triangleCorners", number(TriangleCorners)},
                     {"triangleUV", number(TriangleUV)},
                     {"triangleNumber", number(TriangleNumber)},
                     {"triangleAttributes", number(TriangleAttributes)},
                     {"vertexBytes", number(VertexBytes)},
                     {"drawn", number(Drawn)},
                     {"bothSides", number(BothSides)},
                     {"masked", number(Masked)},
                     {"unlit", number(Unlit)},
                     {"blendShift", number(BlendShift)}});
}

std::string ColoursJson() {
  std::vector<std::string> colours;
  for (int number = 0; number < 8; number++) colours.push_back(JsonList(FlatColour(number)));
  return JsonArray(colours);
}

std::vector<uint8_t> TriangleBlock(const Model& model) {
  std::vector<uint8_t> bytes(model.Triangles.size() * TriangleBytes);
  uint8_t* out = bytes.data();
  for (const MeshTriangle& t : model.Triangles) {
    for (int k = 0; k < 3; k++) PutLittleWord(out + TriangleCorners + 2 * k, t.VertexIndex[k]);
    for (int k = 0; k < 3; k++) {
      out[TriangleUV + 2 * k] = t.U[k];
      out[TriangleUV + 1 + 2 * k] = t.V[k];
    }
    out[TriangleNumber] = t.TextureNumber;
    out[TriangleAttributes] = t.Attributes;
    out += TriangleBytes;
  }
  return bytes;
}

}  // namespace

void WritePage(const std::string& path, const std::string& name, const Model& model,
               const std::vector<ClassSequence>& sequences, const PageFrames& frames, const TextureSet& textures,
               const PageOptions& options) {
  const std::string note = frames.Step > 1 ? PageFramesNote(frames, model.FrameCount) + "." : "";
  std::vector<std::string> texturesJson;
  for (const auto& [number, texture] : textures)
    texturesJson.push_back(JsonObject({{"number", Json(static_cast<double>(number))},
                                       {"width", Json(static_cast<double>(texture.Width))},
                                       {"height", Json(static_cast<double>(texture.Height))}}));
  const Ball ball = BallAround(model);
  const std::string modelJson = JsonObject({
      {"name", Json(name)},
      {"frameCount", Json(static_cast<double>(model.FrameCount))},
      {"vertexCount", Json(static_cast<double>(model.VertexCount))},
      {"frames", JsonList(frames.Frames)},
      {"sequences", SequencesJson(model.FrameCount, sequences)},
      {"views", ViewsJson(model)},
      {"centre", JsonList(ball.Centre)},
      {"radius", Json(ball.Radius)},
      {"view", Json(ViewName(options.Angle))},
      {"layout", LayoutJson()},
      {"wire", options.Wireframe ? "true" : "false"},
      {"looks", LooksJson()},
      {"colours", ColoursJson()},
      {"background", JsonList(Background)},
      {"edge", JsonList(EdgeColour)},
      {"light", JsonList(LightDirection)},
      {"textures", JsonArray(texturesJson)},
      {"note", Json(note)},
  });

  WriteWholeFile(path, [&](FILE* file) {
    PageOut out(file);
    std::string_view rest = PageTemplate;
    auto putUpTo = [&](std::string_view marker) {
      const size_t at = rest.find(marker);
      out.Put(rest.substr(0, at));
      rest.remove_prefix(at == std::string_view::npos ? rest.size() : at + marker.size());
    };
    putUpTo("@TITLE@");
    out.Put(Html(name));
    putUpTo("@DATA@");
    out.Put("<script type=\"application/json\" id=\"model\">");
    out.Put(modelJson);
    out.Put("</script>\n");
    out.PutBlock("triangles", TriangleBlock(model));
    // Each kept frame's vertices. A frame is a whole number of base64 groups,
    // so each is encoded alone.
    static_assert(VertexBytes % 3 == 0);
    out.OpenBlock("frames");
    std::vector<uint8_t> frameBytes(static_cast<size_t>(model.VertexCount) * VertexBytes);
    for (int frame : frames.Frames) {
      const MeshVertex* vertex = &model.Vertices[static_cast<size_t>(frame) * model.VertexCount];
      for (size_t i = 0; i < frameBytes.size(); i += VertexBytes, vertex++) {
        PutLittleWord(&frameBytes[i], static_cast<uint16_t>(vertex->X));
        PutLittleWord(&frameBytes[i + 2], static_cast<uint16_t>(vertex->Y));
        PutLittleWord(&frameBytes[i + 4], static_cast<uint16_t>(vertex->Z));
      }
      out.PutBase64(frameBytes.data(), frameBytes.size());
    }
    out.CloseBlock();
    for (const auto& [number, texture] : textures) out.PutBlock("texture-" + std::to_string(number), texture.Texels);
    putUpTo("@SCRIPT@");
    out.Put(PageScript);
    out.Put(rest);
    return out.Ok();
  });
}
