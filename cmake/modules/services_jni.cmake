# The Android bridge is plain JNI: on this machine it is built against the JDK so a test can run
# it inside a real JVM. Without a JDK the test binary still builds and skips.
find_package(Java QUIET COMPONENTS Development)
if(NOT DEFINED ENV{JAVA_HOME} AND Java_JAVAC_EXECUTABLE)
    # FindJNI looks for the JDK where javac really lives (Debian links it through alternatives).
    file(REAL_PATH ${Java_JAVAC_EXECUTABLE} javac_real)
    get_filename_component(jdk_bin ${javac_real} DIRECTORY)
    get_filename_component(JAVA_HOME ${jdk_bin} DIRECTORY)
endif()
find_package(JNI QUIET COMPONENTS JVM)
set(pellix_have_jvm FALSE)
if(JNI_FOUND AND Java_JAVAC_EXECUTABLE)
    set(pellix_have_jvm TRUE)
endif()

if(JNI_FOUND)
    pellix_module(services_jni DIRS src/services/android DEPS services)
    target_include_directories(services_jni PUBLIC ${JNI_INCLUDE_DIRS})
endif()

if(pellix_have_jvm)
    # The JVM catches its own SIGSEGVs (null checks, safepoints): the sanitizer must let it.
    set(jvm_env "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0")
else()
    set(jvm_env "PELLIX_NO_JVM=1")
endif()
pellix_tests(test_services_jvm DIRS tests/services/jvm DEPS services ENV ${jvm_env})
if(TARGET test_services_jvm AND pellix_have_jvm)
    # The JVM test: a Java class standing in for the maker's plugin, compiled here.
    set(java_out ${CMAKE_BINARY_DIR}/java-classes)
    file(GLOB_RECURSE java_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/java/*.java)
    add_custom_command(OUTPUT ${java_out}/stamp
        COMMAND ${CMAKE_COMMAND} -E make_directory ${java_out}
        COMMAND ${Java_JAVAC_EXECUTABLE} -d ${java_out} ${java_srcs}
        COMMAND ${CMAKE_COMMAND} -E touch ${java_out}/stamp
        DEPENDS ${java_srcs} COMMENT "Compiling the test plugin class")
    add_custom_target(services_java_classes DEPENDS ${java_out}/stamp)
    add_dependencies(test_services_jvm services_java_classes)
    target_link_libraries(test_services_jvm PRIVATE services_jni ${JNI_LIBRARIES})
    target_compile_definitions(test_services_jvm PRIVATE PELLIX_HAVE_JVM=1
        PELLIX_JAVA_CLASSES="${java_out}")
endif()
