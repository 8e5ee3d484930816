/*
 * Keeps one process-wide record of what the test cameras should do and what they did. Tests store
 * scripts by device path; cameras look them up and append event lines. One mutex guards scripts,
 * events and live count, and results go out as copies, so no caller holds a reference into the
 * shared data.
 */
#include "tests/camera/sim/SimCamModel.h"

#include <map>
#include <mutex>

namespace camsim {

namespace {

struct Model {
  std::mutex lock;
  std::map<std::string, Script> scripts;
  std::vector<std::string> events;
  int live = 0;
};

Model& model() {
  static Model* m = new Model;  // outlives every camera, also those freed at exit
  return *m;
}

}  // namespace

// The live count is kept, because cameras may still exist and will count themselves down later.
void reset() {
  Model& m = model();
  std::lock_guard<std::mutex> guard(m.lock);
  m.scripts.clear();
  m.events.clear();
}

Script script(const std::string& path) {
  Model& m = model();
  std::lock_guard<std::mutex> guard(m.lock);
  auto it = m.scripts.find(path);
  return it == m.scripts.end() ? Script{} : it->second;
}

void setScript(const std::string& path, const Script& s) {
  Model& m = model();
  std::lock_guard<std::mutex> guard(m.lock);
  m.scripts[path] = s;
}

int result(const std::string& path, const std::string& op) {
  // script() takes the lock itself, so it must not be held here: std::mutex is not recursive.
  const Script s = script(path);
  for (const auto& r : s.results) {
    if (r.first == op) return r.second;
  }
  return 0;
}

void record(const std::string& line) {
  Model& m = model();
  std::lock_guard<std::mutex> guard(m.lock);
  m.events.push_back(line);
}

std::vector<std::string> events() {
  Model& m = model();
  std::lock_guard<std::mutex> guard(m.lock);
  return m.events;
}

void clearEvents() {
  Model& m = model();
  std::lock_guard<std::mutex> guard(m.lock);
  m.events.clear();
}

int liveCams() {
  Model& m = model();
  std::lock_guard<std::mutex> guard(m.lock);
  return m.live;
}

void camCreated() {
  Model& m = model();
  std::lock_guard<std::mutex> guard(m.lock);
  ++m.live;
}

void camDestroyed() {
  Model& m = model();
  std::lock_guard<std::mutex> guard(m.lock);
  --m.live;
}

}  // namespace camsim
