# The services' scene and UI side: the frame-loop hook, the desktop advert overlay, the consent
# popup's layout and behaviours.
pellix_module(services_ui DIRS src/services/ui src/services/gdpr/ui
    DEPS services engine_render engine_scene engine_input game_ui)
list(APPEND PELLIX_APP_LIBS services_ui)
pellix_tests(test_services_ui DIRS tests/services/ui DEPS services_ui ENV SDL_VIDEODRIVER=dummy)
