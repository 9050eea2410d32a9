# Services layer (namespace Nimbrel): the facade, adverts, analytics clients, remote configuration,
# the consent popup; HTTP for the engine's io library; the Android bridge and its JVM test.
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
# HTTP lives in the engine's io folder, which the engine part builds.
# Only the headers: Http opens libcurl at run time, on the first request.
target_include_directories(engine_io PRIVATE ${CURL_INCLUDE_DIRS})
target_link_libraries(engine_io PUBLIC ${CMAKE_DL_LIBS})

file(GLOB services_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/services/*.cpp
    ${CMAKE_SOURCE_DIR}/src/services/gdpr/*.cpp)
add_library(services STATIC ${services_srcs})
target_include_directories(services PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(services PUBLIC engine_io engine_core nlohmann_json::nlohmann_json
    SQLite::SQLite3 OpenSSL::Crypto)
target_compile_definitions(services PUBLIC PELLIX_RESOURCE_DIR="${PELLIX_RESOURCE_DIR}")
list(APPEND PELLIX_APP_LIBS services)

# The services' scene and UI side: the frame-loop hook, the desktop advert overlay, the consent
# popup's layout and behaviours.
file(GLOB services_ui_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/services/ui/*.cpp
    ${CMAKE_SOURCE_DIR}/src/services/gdpr/ui/*.cpp)
add_library(services_ui STATIC ${services_ui_srcs})
target_link_libraries(services_ui PUBLIC services engine_render engine_scene engine_input game_ui)
list(APPEND PELLIX_APP_LIBS services_ui)

# The Android bridge is plain JNI: on this machine it is built against the JDK so a test can run
# it inside a real JVM.
find_package(Java QUIET COMPONENTS Development)
if(NOT DEFINED ENV{JAVA_HOME} AND Java_JAVAC_EXECUTABLE)
    # FindJNI looks for the JDK where javac really lives (Debian links it through alternatives).
    file(REAL_PATH ${Java_JAVAC_EXECUTABLE} javac_real)
    get_filename_component(jdk_bin ${javac_real} DIRECTORY)
    get_filename_component(JAVA_HOME ${jdk_bin} DIRECTORY)
endif()
find_package(JNI QUIET COMPONENTS JVM)
if(JNI_FOUND)
    file(GLOB services_jni_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/services/android/*.cpp)
    add_library(services_jni STATIC ${services_jni_srcs})
    target_include_directories(services_jni PUBLIC ${JNI_INCLUDE_DIRS})
    target_link_libraries(services_jni PUBLIC services)
endif()

if(PELLIX_TESTS)
    find_package(PkgConfig REQUIRED)
    pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
    file(GLOB services_test_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/services/*Test.cpp)
    add_executable(test_services ${services_test_srcs})
    target_include_directories(test_services PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(test_services PRIVATE services PkgConfig::HTTPLIB GTest::gtest
        GTest::gmock GTest::gtest_main)
    gtest_discover_tests(test_services DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "PELLIX_TEST_BINARY_DIR=${CMAKE_BINARY_DIR}")

    file(GLOB services_ui_test_srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/services/ui/*.cpp)
    add_executable(test_services_ui ${services_ui_test_srcs})
    target_include_directories(test_services_ui PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(test_services_ui PRIVATE services_ui GTest::gtest GTest::gtest_main)
    gtest_discover_tests(test_services_ui DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy")

    # The JVM test: a Java class standing in for the maker's plugin, compiled here.
    set(jvm_test_src ${CMAKE_SOURCE_DIR}/tests/services/jvm/JvmBridgeMain.cpp)
    add_executable(test_services_jvm ${jvm_test_src})
    target_include_directories(test_services_jvm PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    target_link_libraries(test_services_jvm PRIVATE services GTest::gtest GTest::gtest_main)
    if(JNI_FOUND AND Java_JAVAC_EXECUTABLE)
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
        # The JVM catches its own SIGSEGVs (null checks, safepoints): the sanitizer must let it.
        set(jvm_env "ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0")
    else()
        set(jvm_env "PELLIX_NO_JVM=1")
    endif()
    gtest_discover_tests(test_services_jvm DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "${jvm_env}")
endif()
