# Layered 2-D puppets (the animals): rigs, clips, the animator and their world and UI drawers.
pellix_module(engine_anim DIRS src/engine/anim DEPS engine_render engine_io)
list(APPEND PELLIX_APP_LIBS engine_anim)

# One binary with the allocation counter: sampling and the animator's frame must not allocate.
pellix_tests(test_engine_anim DIRS tests/engine/anim DEPS engine_anim engine_sdl COUNTING_NEW)
pellix_bench(bench_anim SRCS bench/anim_*.cpp DEPS engine_anim engine_sdl)
