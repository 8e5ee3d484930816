/*
 * Scans a directory for names made of "video" and digits, sorts them by number and appends one
 * camera entry for each to the caller's list. Names pass through two local lists first, nodes for
 * sorting and listed for the finished entries, and reach the caller's list only at the end.
 */
#include "camera/VideoNodes.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>

namespace drl {

namespace {

constexpr char kNodePrefix[] = "video";
// sizeof counts the terminating zero too: 6 - 1 = 5.
constexpr std::size_t kNodePrefixLen = sizeof(kNodePrefix) - 1;

// The digits after "video", or null when the name is not a capture node's.
const char* nodeNumber(const char* name) {
  if (std::strncmp(name, kNodePrefix, kNodePrefixLen) != 0) return nullptr;
  const char* digits = name + kNodePrefixLen;
  if (*digits == '\0') return nullptr;
  for (const char* c = digits; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return nullptr;
  }
  return digits;
}

struct Node {
  std::string number;  // without leading zeros, so that length orders first
  std::string path;
};

bool numericOrder(const Node& a, const Node& b) {
  // Compared as text, so no digit string is too long to handle: "2" is shorter than "10" and comes
  // first, where a plain string comparison would put "10" first.
  if (a.number.size() != b.number.size()) return a.number.size() < b.number.size();
  if (a.number != b.number) return a.number < b.number;
  return a.path < b.path;  // video01 and video1: still one fixed order
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

const char* videoDevDir() {
  const char* dir = std::getenv("V4L2_DEV_PATH");
  return dir != nullptr && *dir != '\0' ? dir : "/dev";
}

int listVideoNodes(const char* dir, CamMgr::SysCamList& out) {
  if (dir == nullptr) return -EINVAL;
  try {
    std::unique_ptr<DIR, DirCloser> handle(opendir(dir));
    if (!handle) return errno == ENOENT ? 0 : -errno;
    std::vector<Node> nodes;
    for (;;) {
      // readdir returns null both at the end and on an error; only an errno cleared beforehand
      // tells the two apart.
      errno = 0;
      const dirent* entry = readdir(handle.get());
      if (entry == nullptr) {
        if (errno != 0) return -errno;
        break;
      }
      const char* digits = nodeNumber(entry->d_name);
      if (digits == nullptr) continue;
      std::string path = std::string(dir) + "/" + entry->d_name;
      // size() leaves out the terminating zero, so a path of exactly DEV_PATH_SIZE characters is
      // skipped as well.
      if (path.size() >= Cam::DEV_PATH_SIZE) continue;  // the camera could not hold its path
      while (digits[0] == '0' && digits[1] != '\0') ++digits;
      // "video007" is sorted as "7" and "video000" as "0", while the path keeps the name as found.
      nodes.push_back(Node{digits, std::move(path)});
    }
    std::sort(nodes.begin(), nodes.end(), numericOrder);
    CamMgr::SysCamList listed;
    listed.reserve(nodes.size());
    for (const Node& node : nodes) {
      auto cam = std::make_unique<CamMgr::SYS_CAM>();
      std::memcpy(cam->path, node.path.c_str(), node.path.size() + 1);
      listed.push_back(std::move(cam));
    }
    // The last step that can throw: with the room reserved, the moves below allocate nothing, so
    // out gets every entry or none.
    out.reserve(out.size() + listed.size());
    for (auto& cam : listed) out.push_back(std::move(cam));
    return 0;
  } catch (const std::bad_alloc&) {
    return -ENOMEM;
  }
}

}  // namespace drl
