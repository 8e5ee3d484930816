# The JNI bridge and its text support; only drlBolviJni carries them. Paths relative to support/.
set(DRL_SUPPORT_JNI_SOURCES
    mutf8.cpp
    text_convert.cpp
    byte_buffer.cpp
    java_string.cpp
    text_sort.cpp
    object_access.cpp
    java_object.cpp
    jni_scopes.cpp
    java_members.cpp
    an_object.cpp
    new_thread.cpp
    CoroutineResumer.cpp)
