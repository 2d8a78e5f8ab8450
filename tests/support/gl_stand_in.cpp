// The stand-in's definitions of the viewer's GL, GLU and GLUT entry points.
#include "gl_stand_in.h"
#include "gl_stand_in_start.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <GL/glut.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>

namespace {

// Every entry point the stand-in defines, in the order of the names below.
// clang-format off
enum Entry {
    // Indexes both ENTRY_NAMES and counts. ENTRY_COUNT sizes the counts array.
    BEGIN, END, COLOR3F, VERTEX3F, CLEAR, LOAD_IDENTITY, ROTATEF, TRANSLATEF, SCALEF, DELETE_LISTS, NEW_LIST,
    END_LIST, CALL_LIST, VIEWPORT, MATRIX_MODE, POLYGON_MODE, CLEAR_COLOR, ENABLE, DEPTH_FUNC, SHADE_MODEL,
    CULL_FACE, HINT, PERSPECTIVE, GLUT_INIT, INIT_DISPLAY_MODE, INIT_WINDOW_POSITION, INIT_WINDOW_SIZE,
    CREATE_WINDOW, RESHAPE_FUNC, DISPLAY_FUNC, SPECIAL_FUNC, KEYBOARD_FUNC, MOUSE_FUNC, PASSIVE_MOTION_FUNC,
    MAIN_LOOP, SWAP_BUFFERS, POST_REDISPLAY, ENTRY_COUNT
};

constexpr const char* ENTRY_NAMES[] = {
    "glBegin", "glEnd", "glColor3f", "glVertex3f", "glClear", "glLoadIdentity", "glRotatef", "glTranslatef",
    "glScalef", "glDeleteLists", "glNewList", "glEndList", "glCallList", "glViewport", "glMatrixMode",
    "glPolygonMode", "glClearColor", "glEnable", "glDepthFunc", "glShadeModel", "glCullFace", "glHint",
    "gluPerspective", "glutInit", "glutInitDisplayMode", "glutInitWindowPosition", "glutInitWindowSize",
    "glutCreateWindow", "glutReshapeFunc", "glutDisplayFunc", "glutSpecialFunc", "glutKeyboardFunc",
    "glutMouseFunc", "glutPassiveMotionFunc", "glutMainLoop", "glutSwapBuffers", "glutPostRedisplay",
};
// Checks only that the lengths agree; the order of names must still match the enumerators by hand.
static_assert(std::size(ENTRY_NAMES) == ENTRY_COUNT);
// clang-format on

GlStandInMode mode = GlStandInMode::Record;
// Shared state of every entry point: calls grows only in Record mode, counts and the two nesting
// flags are kept in Record and Count modes, and misuse holds the first broken rule.
// clearRecordedCalls resets all of them.
std::vector<GlCall> calls;
std::size_t counts[ENTRY_COUNT] = {};
bool primitiveOpen = false;
bool listOpen = false;
std::string misuse;

// Only the first misuse is kept, so the report names the call where the stream first went wrong,
// not what followed from it.
void noteMisuse(const std::string& what)
{
    if (misuse.empty()) {
        misuse = what;
    }
}

// The checks of GL's rules for the primitives and lists.
void checkUse(Entry entry)
{
    // Inside a primitive only colours, vertices and glEnd are allowed. A second glBegin is
    // reported here, and the primitive then simply stays open.
    if (primitiveOpen && entry != COLOR3F && entry != VERTEX3F && entry != END) {
        noteMisuse(std::string(ENTRY_NAMES[entry]) + " inside glBegin");
    }
    switch (entry) {
    case BEGIN:
        primitiveOpen = true;
        break;
    case END:
        if (!primitiveOpen) {
            noteMisuse("glEnd without glBegin");
        }
        // glEnd always closes, even when nothing was open, so later calls are judged afresh.
        primitiveOpen = false;
        break;
    case NEW_LIST:
        if (listOpen) {
            noteMisuse("glNewList inside glNewList");
        }
        listOpen = true;
        break;
    case END_LIST:
        if (!listOpen) {
            noteMisuse("glEndList without glNewList");
        }
        listOpen = false;
        break;
    default:
        break;
    }
}

// Whether calls are seen at all: in Nothing mode an entry point returns
// before it even gathers its arguments.
inline bool watching()
{
    return mode != GlStandInMode::Nothing;
}

// Nothing mode returns at once. Count mode counts and checks the rules, and Record mode also
// stores the call. Each entry point passes at most four arguments, matching the four slots, and
// float arguments widen to double exactly, keeping their bits.
void record(Entry entry, std::initializer_list<double> args = {}, const void* callback = nullptr, std::string text = {})
{
    if (!watching()) {
        return;
    }
    ++counts[entry];
    checkUse(entry);
    if (mode == GlStandInMode::Count) {
        return;
    }
    GlCall call{ENTRY_NAMES[entry], static_cast<int>(args.size()), {0.0, 0.0, 0.0, 0.0}, callback, std::move(text)};
    int i = 0;
    for (double arg : args) {
        call.args[i++] = arg;
    }
    calls.push_back(std::move(call));
}

// Turns a callback's function pointer into an address that can be stored and compared with the
// viewer's functions.
template <typename Function>
const void* address(Function* function)
{
    return reinterpret_cast<const void*>(function);
}

} // namespace

// Switching modes leaves the record, the counts and the flags as they are.
void setGlStandInMode(GlStandInMode newMode)
{
    mode = newMode;
}

// Returns the live vector, so later calls grow what the caller holds; callers that need a fixed
// snapshot must copy it.
const std::vector<GlCall>& recordedCalls()
{
    return calls;
}

std::vector<std::string> recordedNames()
{
    std::vector<std::string> names;
    for (const GlCall& call : calls) {
        names.emplace_back(call.name);
    }
    return names;
}

// Linear search by name. An unknown name gives 0, the same as a call that was never made.
std::size_t callCount(const char* name)
{
    for (int entry = 0; entry < ENTRY_COUNT; ++entry) {
        if (std::strcmp(ENTRY_NAMES[entry], name) == 0) {
            return counts[entry];
        }
    }
    return 0;
}

bool insidePrimitive()
{
    return primitiveOpen;
}
bool compilingList()
{
    return listOpen;
}
const char* glMisuse()
{
    return misuse.empty() ? nullptr : misuse.c_str();
}

// The nesting flags are reset as well, so an unclosed primitive in one test does not count as
// misuse in the next.
void clearRecordedCalls()
{
    calls.clear();
    std::fill(std::begin(counts), std::end(counts), std::size_t{0});
    primitiveOpen = false;
    listOpen = false;
    misuse.clear();
}

// GL
// clang-format off
void glBegin(GLenum m) { if (watching()) { record(BEGIN, {double(m)}); } }
void glEnd() { if (watching()) { record(END); } }
void glColor3f(GLfloat r, GLfloat g, GLfloat b) { if (watching()) { record(COLOR3F, {r, g, b}); } }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { if (watching()) { record(VERTEX3F, {x, y, z}); } }
void glClear(GLbitfield mask) { if (watching()) { record(CLEAR, {double(mask)}); } }
void glLoadIdentity() { if (watching()) { record(LOAD_IDENTITY); } }
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) { if (watching()) { record(ROTATEF, {angle, x, y, z}); } }
void glTranslatef(GLfloat x, GLfloat y, GLfloat z) { if (watching()) { record(TRANSLATEF, {x, y, z}); } }
void glScalef(GLfloat x, GLfloat y, GLfloat z) { if (watching()) { record(SCALEF, {x, y, z}); } }
void glDeleteLists(GLuint list, GLsizei range) { if (watching()) { record(DELETE_LISTS, {double(list), double(range)}); } }
void glNewList(GLuint list, GLenum m) { if (watching()) { record(NEW_LIST, {double(list), double(m)}); } }
void glEndList() { if (watching()) { record(END_LIST); } }
void glCallList(GLuint list) { if (watching()) { record(CALL_LIST, {double(list)}); } }
void glViewport(GLint x, GLint y, GLsizei w, GLsizei h) { if (watching()) { record(VIEWPORT, {double(x), double(y), double(w), double(h)}); } }
void glMatrixMode(GLenum m) { if (watching()) { record(MATRIX_MODE, {double(m)}); } }
void glPolygonMode(GLenum face, GLenum m) { if (watching()) { record(POLYGON_MODE, {double(face), double(m)}); } }
void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a) { if (watching()) { record(CLEAR_COLOR, {r, g, b, a}); } }
void glEnable(GLenum cap) { if (watching()) { record(ENABLE, {double(cap)}); } }
void glDepthFunc(GLenum func) { if (watching()) { record(DEPTH_FUNC, {double(func)}); } }
void glShadeModel(GLenum m) { if (watching()) { record(SHADE_MODEL, {double(m)}); } }
void glCullFace(GLenum m) { if (watching()) { record(CULL_FACE, {double(m)}); } }
void glHint(GLenum target, GLenum m) { if (watching()) { record(HINT, {double(target), double(m)}); } }
// clang-format on

// GLU
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    // There is no watching() check here, because record makes that check itself.
    record(PERSPECTIVE, {fovy, aspect, zNear, zFar});
}

// GLUT: start-up only registers and returns; nothing here runs a loop.
// The platform's file defines the entry points of glutInit and
// glutCreateWindow, which differ by platform, through these two.
void recordGlutInit(int* argc, char** argv, const void* exitFunction)
{
    // The arguments are joined with single spaces, and argc is recorded as the first argument.
    // argc must point to a valid count.
    std::string joined;
    for (int i = 0; i < *argc; ++i) {
        joined += (i > 0 ? " " : "");
        joined += argv[i];
    }
    record(GLUT_INIT, {double(*argc)}, exitFunction, joined);
}
int recordCreateWindow(const char* title, const void* exitFunction)
{
    record(CREATE_WINDOW, {}, exitFunction, title);
    // Always reports window 1.
    return 1;
}
// clang-format off
void glutInitDisplayMode(unsigned int m) { if (watching()) { record(INIT_DISPLAY_MODE, {double(m)}); } }
void glutInitWindowPosition(int x, int y) { if (watching()) { record(INIT_WINDOW_POSITION, {double(x), double(y)}); } }
void glutInitWindowSize(int w, int h) { if (watching()) { record(INIT_WINDOW_SIZE, {double(w), double(h)}); } }
// Callback registrations record no arguments, only the registered function's address.
void glutReshapeFunc(void (*f)(int, int)) { if (watching()) { record(RESHAPE_FUNC, {}, address(f)); } }
void glutDisplayFunc(void (*f)()) { if (watching()) { record(DISPLAY_FUNC, {}, address(f)); } }
void glutSpecialFunc(void (*f)(int, int, int)) { if (watching()) { record(SPECIAL_FUNC, {}, address(f)); } }
void glutKeyboardFunc(void (*f)(unsigned char, int, int)) { if (watching()) { record(KEYBOARD_FUNC, {}, address(f)); } }
void glutMouseFunc(void (*f)(int, int, int, int)) { if (watching()) { record(MOUSE_FUNC, {}, address(f)); } }
void glutPassiveMotionFunc(void (*f)(int, int)) { if (watching()) { record(PASSIVE_MOTION_FUNC, {}, address(f)); } }
void glutMainLoop() { if (watching()) { record(MAIN_LOOP); } }
void glutSwapBuffers() { if (watching()) { record(SWAP_BUFFERS); } }
// The viewer never asks for a redisplay; defined so that a call to it links
// and shows in the counts instead of going unseen.
void glutPostRedisplay() { if (watching()) { record(POST_REDISPLAY); } }
// clang-format on
