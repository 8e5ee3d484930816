// drlMorvekConnection_*: one hub connection, named by its handle.
#include "jace/proxy/java/io/IOException.h"
#include "jace/proxy/java/lang/IllegalStateException.h"
#include "jace/proxy/java/net/UnknownHostException.h"
#include "lumoraLib/ObjectFrame.h"
#include "lumoraLib/include/drlLumoraLib.h"
#include "lumoraLib/proxies/DrlUnsupportedVersionException.h"

using namespace drl::lumora;

extern "C" {

DRL_LUMORA_API int drlMorvekConnection_getName(int connection, char* buffer, int size, int* outLength) {
  return textOf(connection, &api::MorvekConnection::getName, buffer, size, outLength);
}

// There is no output pointer to test, so the flag is simply true. Failures a caller can act on get
// their own status here; other exceptions leave the lambda.
DRL_LUMORA_API int drlMorvekConnection_connect(int connection) {
  return handleCall<api::MorvekConnection>(connection, true, [&](const api::Lumora&, const api::MorvekConnection& c) {
    // An unknown host is a kind of I/O failure: the narrower clause first.
    try {
      c.connect();
    } catch (const jace::proxy::java::net::UnknownHostException&) {
      return status::kUnknownHost;
    } catch (const jace::proxy::java::io::IOException&) {
      // Also takes the other subclasses of IOException, so a FileNotFoundException would end as
      // kIo too.
      return status::kIo;
    } catch (const jace::proxy::com::dralo::DrlUnsupportedVersionException&) {
      return status::kUnsupportedVersion;
    } catch (const jace::proxy::java::lang::IllegalStateException&) {
      // Java throws IllegalStateException when a call comes at an unsuitable time, hence a status
      // apart from the I/O failures.
      return status::kNotNow;
    }
    // Reached only when connect returned without an exception.
    return status::kOk;
  });
}

// Unlike connect, no exception is given its own status here, so whatever disconnect throws leaves
// the lambda.
DRL_LUMORA_API int drlMorvekConnection_disconnect(int connection) {
  return handleCall<api::MorvekConnection>(connection, true, [&](const api::Lumora&, const api::MorvekConnection& c) {
    c.disconnect();
    return status::kOk;
  });
}

DRL_LUMORA_API int drlMorvekConnection_getBolviCount(int connection, int* outCount) {
  return intOf(connection, &api::MorvekConnection::getBolviCount, outCount);
}

// There is no index clause as in drlBolvi_getPod: an IndexOutOfBoundsException from the lookup
// would leave the lambda and not become kBadPodId.
DRL_LUMORA_API int drlMorvekConnection_getBolviByIndex(int connection, int index, int* outBolvi) {
  return handleCall<api::MorvekConnection>(connection, outBolvi != nullptr, [&](const api::Lumora& root, const api::MorvekConnection& c) {
    return storeInt(outBolvi, bolviHandleOrZero(root, c.getBolviByIndex(JInt(index))));
  });
}

// Both pointers go into one flag, since name is read and outBolvi is written. The Java string is
// made inside the lambda, so a failure to create it leaves by the same path as a failed lookup.
DRL_LUMORA_API int drlMorvekConnection_getBolviByName(int connection, const char* name, int* outBolvi) {
  return handleCall<api::MorvekConnection>(connection, name != nullptr && outBolvi != nullptr,
                        [&](const api::Lumora& root, const api::MorvekConnection& c) {
                          return storeInt(outBolvi, bolviHandleOrZero(root, c.getBolviByName(JString(name))));
                        });
}

// The serial travels as text, so "007" and "7" reach the lookup as different strings.
DRL_LUMORA_API int drlMorvekConnection_getBolviBySerial(int connection, const char* serial, int* outBolvi) {
  return handleCall<api::MorvekConnection>(connection, serial != nullptr && outBolvi != nullptr,
                        [&](const api::Lumora& root, const api::MorvekConnection& c) {
                          return storeInt(outBolvi, bolviHandleOrZero(root, c.getBolviBySerialNum(JString(serial))));
                        });
}

// The value is passed on as the getter gives it. Nothing here remembers an earlier one, so
// comparing two readings is up to the caller.
DRL_LUMORA_API int drlMorvekConnection_getBolviListMod(int connection, int* outMod) {
  return intOf(connection, &api::MorvekConnection::getBolviListMod, outMod);
}

DRL_LUMORA_API int drlMorvekConnection_getRepName(int connection, char* buffer, int size, int* outLength) {
  return textOf(connection, &api::MorvekConnection::getRepName, buffer, size, outLength);
}

DRL_LUMORA_API int drlMorvekConnection_getRepLocation(int connection, char* buffer, int size, int* outLength) {
  return textOf(connection, &api::MorvekConnection::getRepLocation, buffer, size, outLength);
}

DRL_LUMORA_API int drlMorvekConnection_getRepResponseTimeMs(int connection, int* outMs) {
  return intOf(connection, &api::MorvekConnection::getRepResponseTimeMs, outMs);
}

}  // extern "C"
