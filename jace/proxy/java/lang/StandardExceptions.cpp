#include "jace/proxy/java/lang/StandardExceptions.h"

#include "jace/proxy/java/io/FileNotFoundException.h"
#include "jace/proxy/java/io/IOException.h"
#include "jace/proxy/java/lang/IllegalArgumentException.h"
#include "jace/proxy/java/lang/IllegalStateException.h"
#include "jace/proxy/java/lang/IndexOutOfBoundsException.h"
#include "jace/proxy/java/lang/InterruptedException.h"
#include "jace/proxy/java/net/UnknownHostException.h"

// The layer's proxies of the standard Java exceptions, all in this file so that they are linked in
// (and enlisted) together with helper::catchAndThrow, which refers to it.
namespace jace {
namespace proxy {
namespace java {

namespace lang {
JACE_PROXY_DEFINE(Exception, "java/lang/Exception", JACE_EXCEPTION_BASES(::jace::proxy::java::lang::Throwable));
}  // namespace lang

namespace lang {
JACE_PROXY_DEFINE(RuntimeException, "java/lang/RuntimeException", JACE_EXCEPTION_BASES(::jace::proxy::java::lang::Exception));
}  // namespace lang

namespace lang {
JACE_PROXY_DEFINE(IndexOutOfBoundsException, "java/lang/IndexOutOfBoundsException", JACE_EXCEPTION_BASES(::jace::proxy::java::lang::RuntimeException));
}  // namespace lang

namespace lang {
JACE_PROXY_DEFINE(IllegalArgumentException, "java/lang/IllegalArgumentException", JACE_EXCEPTION_BASES(::jace::proxy::java::lang::RuntimeException));
}  // namespace lang

namespace lang {
JACE_PROXY_DEFINE(IllegalStateException, "java/lang/IllegalStateException", JACE_EXCEPTION_BASES(::jace::proxy::java::lang::RuntimeException));
}  // namespace lang

namespace lang {
JACE_PROXY_DEFINE(InterruptedException, "java/lang/InterruptedException", JACE_EXCEPTION_BASES(::jace::proxy::java::lang::Exception));
}  // namespace lang

namespace io {
JACE_PROXY_DEFINE(IOException, "java/io/IOException", JACE_EXCEPTION_BASES(::jace::proxy::java::lang::Exception));
}  // namespace io

namespace io {
JACE_PROXY_DEFINE(FileNotFoundException, "java/io/FileNotFoundException", JACE_EXCEPTION_BASES(::jace::proxy::java::io::IOException));
}  // namespace io

namespace net {
JACE_PROXY_DEFINE(UnknownHostException, "java/net/UnknownHostException", JACE_EXCEPTION_BASES(::jace::proxy::java::io::IOException));
}  // namespace net

namespace lang {
void enlistStandardExceptions() {}
}  // namespace lang

}  // namespace java
}  // namespace proxy
}  // namespace jace
