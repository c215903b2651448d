// Every frame after the first as an MDD point cache, LightWave's own, which
// other tools read too: big-endian the frame count and the point count, each
// frame's time, then each frame's points.
#include "extract.h"
#include "script/script.h"

// The rate of the sequence that holds a frame, in frames a second: 30, as
// in the engine, without one.
static double RateAt(const ClassFacts& facts, int frame) {
  float rate = 0;
  for (const ScriptSequence& sequence : facts.Sequences)
    if (sequence.StartFrame <= frame) rate = sequence.Rate.empty() ? 0 : ReadRate(sequence.Rate.c_str());
  return rate > 0 ? rate : 30;
}

std::string BuildCache(const Model& model, const ClassFacts& facts) {
  const int frames = model.FrameCount - 1;
  std::string out;
  out.reserve(8 + 4 * static_cast<size_t>(frames) * (1 + 3 * model.VertexCount));
  PutBigLong(out, static_cast<uint32_t>(frames));
  PutBigLong(out, static_cast<uint32_t>(model.VertexCount));
  // Cache frame k is model frame k + 1; the time before it is the previous
  // one's, of model frame k.
  double time = 0;
  for (int k = 0; k < frames; k++) {
    if (k > 0) time += 1 / RateAt(facts, k);
    PutBigFloat(out, static_cast<float>(time));
  }
  for (int frame = 1; frame < model.FrameCount; frame++) PutFramePoints(out, model, frame);
  return out;
}
