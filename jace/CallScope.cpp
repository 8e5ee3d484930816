#include "jace/CallScope.h"

namespace jace {
namespace {

struct ThreadScopes {
  int depth;
  JNIEnv* env;
};

// Read at every attach: the initial-exec model makes that one load.
__attribute__((tls_model("initial-exec"))) thread_local ThreadScopes tScopes{0, nullptr};

}  // namespace

CallScope::CallScope() noexcept { ++tScopes.depth; }

CallScope::~CallScope() {
  if (--tScopes.depth == 0) tScopes.env = nullptr;
}

bool CallScope::active() noexcept { return tScopes.depth > 0; }

JNIEnv* CallScope::environment() noexcept { return tScopes.env; }

void CallScope::keepEnvironment(JNIEnv* env) noexcept {
  if (tScopes.depth > 0) tScopes.env = env;
}

}  // namespace jace
