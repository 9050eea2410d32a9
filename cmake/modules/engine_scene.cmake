# Scenes, game objects and their transforms, behaviours and routines, the frame loop.
pellix_module(engine_scene DIRS src/engine/scene DEPS engine_core engine_input)
pellix_tests(test_engine_scene DIRS tests/engine/scene DEPS engine_scene)
pellix_bench(bench_engine SRCS bench/engine_*.cpp DEPS engine_scene)
