// The floor under every windowed figure: a bare window with a GL 3.3 core context drawing one
// triangle a frame, with none of the engine. On Mesa's software renderer this alone holds most of
// a ride's resident set (its shader compiler's pages, its own heap and threads), so a ride's
// memory is read against it. Run with SDL_VIDEODRIVER=offscreen where there is no display.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <fstream>
#include <string>

namespace {

double ResidentMiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

GLuint Shader(GLenum kind, const char* src) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  return s;
}

// Arguments: window width and height (the game's default window is 1280 x 720).
void BM_BareWindowResident(benchmark::State& state) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_Window* win = SDL_CreateWindow("floor", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : nullptr;
  if (!ctx) {
    state.SkipWithError(SDL_GetError());
    return;
  }
  const GLuint vs = Shader(GL_VERTEX_SHADER,
                           "#version 330 core\nlayout(location = 0) in vec3 p;\nvoid main() { gl_Position = vec4(p, 1.0); }\n");
  const GLuint fs = Shader(GL_FRAGMENT_SHADER,
                           "#version 330 core\nout vec4 o;\nuniform vec4 uColor;\nvoid main() { o = uColor; }\n");
  const GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  glUseProgram(prog);
  const float tri[] = {-1, -1, 0.5f, 1, -1, 0.5f, 0, 1, 0.5f};
  GLuint vao = 0, vbo = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof tri, tri, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
  glEnable(GL_DEPTH_TEST);
  const GLint color = glGetUniformLocation(prog, "uColor");
  int frame = 0;
  for (auto _ : state) {
    glClearColor(0.4f, 0.6f, 0.9f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glUniform4f(color, 1.0f, (frame++ % 60) / 60.0f, 0.2f, 1.0f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    SDL_GL_SwapWindow(win);
  }
  glFinish();
  state.counters["resident_MiB"] = ResidentMiB();
  glDeleteBuffers(1, &vbo);
  glDeleteVertexArrays(1, &vao);
  glDeleteProgram(prog);
  glDeleteShader(vs);
  glDeleteShader(fs);
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(win);
}
BENCHMARK(BM_BareWindowResident)->Args({1280, 720})->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
