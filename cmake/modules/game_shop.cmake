# The shop's logic (src/shop): the catalogue, the store interface and the desktop store simulator,
# purchases, the free and impulsive offers. Its screens come with the UI kit.
find_package(OpenSSL REQUIRED)
pellix_module(game_shop DIRS src/shop EXCLUDE src/shop/ui
    DEPS game_data services engine_core engine_io nlohmann_json::nlohmann_json SQLite::SQLite3
    OpenSSL::Crypto)
list(APPEND PELLIX_APP_LIBS game_shop)

# Under the sanitizers every fork costs far more: the crash test kills fewer runs there.
set(shop_test_env)
if(PELLIX_SANITIZE)
    set(shop_test_env PELLIX_PURCHASE_CRASH_RUNS=200)
endif()
pellix_tests(test_shop DIRS tests/shop EXCLUDE tests/shop/ui DEPS game_shop ENV ${shop_test_env})
# The Android store's calls are proven against the Java stand-in by the services' JVM test.
if(TARGET test_services_jvm)
    target_link_libraries(test_services_jvm PRIVATE game_shop)
endif()

# The shop's screens (src/shop/ui): the offer list and its blocks, the shop tab and popup, the
# timed offer and failed-purchase popups, the desktop purchase sheet, joined to the home screen.
pellix_module(game_shop_ui DIRS src/shop/ui
    DEPS game_shop game_menu game_economy game_ui game_data engine_render engine_scene engine_loc)
list(APPEND PELLIX_APP_LIBS game_shop_ui)
pellix_tests(test_shop_ui DIRS tests/shop/ui DEPS game_shop_ui engine_io ENV SDL_VIDEODRIVER=dummy)

# Renders the shop's screens over the home screen for docs/screenshots/shop (a tool).
pellix_tool(pellix-shop-shots SRCS tools/shopshots/ShopShots.cpp DEPS game_shop_ui game_app)
