/*
 * Carries calls from the game to a Java plugin object over JNI, and carries Java's messages back
 * into MessageQueue. The constructor pins the class and one instance with global references; Call
 * then builds a signature from the argument types, looks the method up and invokes it on that
 * instance. Text crosses in both directions as UTF-16, converted by hand from and to UTF-8. Java
 * exceptions raised by lookups, construction and plugin calls are printed and cleared, so a failed
 * plugin call has no visible result for the caller.
 */
#include "services/android/AndroidNativePlugin.h"

#include <iostream>
#include <vector>

#include "services/MessageQueue.h"

namespace Nimbrel {

namespace {
// Returns true when an exception was pending. It has to run right after a JNI call that can throw,
// because most JNI functions must not be called while one is pending.
bool ClearException(JNIEnv* env, std::string_view what) {
    if (!env->ExceptionCheck()) return false;
    env->ExceptionDescribe();
    env->ExceptionClear();
    std::cerr << "Nimbrel: the native plugin failed in " << what << "\n";
    return true;
}

// Its parameters must match the signature string registered in RegisterNatives. A null Java string
// is posted as empty text.
void JNICALL SendMessage(JNIEnv* env, jclass, jstring receiver, jstring method, jstring data) {
    MessageQueue::Post(AndroidNativePlugin::FromJava(env, receiver),
                       AndroidNativePlugin::FromJava(env, method),
                       AndroidNativePlugin::FromJava(env, data));
}

// Decodes one UTF-8 sequence; malformed input gives U+FFFD and moves on by one byte.
char32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    auto cont = [&](size_t k) { return k < s.size() && (b(k) & 0xC0) == 0x80; };
    if (c < 0x80) {
        ++i;
        return c;
    }
    // Lead bytes C0 and C1 could only encode values below 0x80 in two bytes, so they fall through
    // to the replacement character.
    if ((c & 0xE0) == 0xC0 && c >= 0xC2 && cont(i + 1)) {
        char32_t cp = ((c & 0x1F) << 6) | (b(i + 1) & 0x3F);
        i += 2;
        return cp;
    }
    if ((c & 0xF0) == 0xE0 && cont(i + 1) && cont(i + 2)) {
        char32_t cp = ((c & 0x0F) << 12) | ((b(i + 1) & 0x3F) << 6) | (b(i + 2) & 0x3F);
        // Refuses overlong forms and surrogates. E0 80 80 would decode to 0, so it yields U+FFFD
        // and advances one byte; the two stray 80 bytes then give one U+FFFD each.
        if (cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF)) {
            i += 3;
            return cp;
        }
    }
    if ((c & 0xF8) == 0xF0 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
        char32_t cp = ((c & 0x07) << 18) | ((b(i + 1) & 0x3F) << 12) | ((b(i + 2) & 0x3F) << 6) |
                      (b(i + 3) & 0x3F);
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            i += 4;
            return cp;
        }
    }
    ++i;
    return 0xFFFD;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}
}  // namespace

jstring AndroidNativePlugin::ToJava(JNIEnv* env, std::string_view utf8) {
    std::vector<jchar> units;
    // UTF-16 never needs more units than the UTF-8 had bytes, so this reservation is enough.
    units.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = NextCodePoint(utf8, i);
        if (cp >= 0x10000) {
            // Splits the code point into a surrogate pair: U+1F600 leaves 0xF600, whose top bits
            // give D83D and whose low ten bits give DE00.
            cp -= 0x10000;
            units.push_back(jchar(0xD800 + (cp >> 10)));
            units.push_back(jchar(0xDC00 + (cp & 0x3FF)));
        } else {
            units.push_back(jchar(cp));
        }
    }
    return env->NewString(units.data(), jsize(units.size()));
}

std::string AndroidNativePlugin::FromJava(JNIEnv* env, jstring text) {
    if (!text) return {};
    const jsize n = env->GetStringLength(text);
    std::vector<jchar> units(static_cast<size_t>(n));
    env->GetStringRegion(text, 0, n, units.data());
    std::string out;
    out.reserve(size_t(n));
    for (jsize i = 0; i < n; ++i) {
        char32_t u = units[size_t(i)];
        // Joins a high surrogate with the low one after it and skips the second unit. A surrogate
        // without its partner becomes U+FFFD, since UTF-8 cannot represent it.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n && units[size_t(i + 1)] >= 0xDC00 &&
            units[size_t(i + 1)] <= 0xDFFF) {
            u = 0x10000 + ((u - 0xD800) << 10) + (units[size_t(i + 1)] - 0xDC00);
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            u = 0xFFFD;
        }
        AppendUtf8(out, u);
    }
    return out;
}

// The letters chosen here must agree with the jvalue member Call fills for the same argument. No
// arguments give "()V".
std::string AndroidNativePlugin::Signature(std::initializer_list<PluginArg> args) {
    std::string sig = "(";
    for (const auto& a : args)
        sig += std::holds_alternative<std::string>(a) ? "Ljava/lang/String;" : "I";
    return sig + ")V";
}

// Each early return leaves object_ null, which makes IsValid false and turns Call into a no-op.
AndroidNativePlugin::AndroidNativePlugin(JavaVM* vm, jclass pluginClass) : vm_(vm) {
    JNIEnv* env = Env();
    if (!env) return;
    jclass cls = pluginClass ? pluginClass : env->FindClass(kPluginClass);
    if (ClearException(env, "FindClass") || !cls) {
        std::cerr << "Nimbrel: the native plugin class is missing; plugin calls do nothing\n";
        return;
    }
    // A local reference would end with the current native call or thread, while the class is
    // needed for every later lookup.
    class_ = static_cast<jclass>(env->NewGlobalRef(cls));
    jmethodID ctor = env->GetMethodID(class_, "<init>", "()V");
    if (ClearException(env, "<init>") || !ctor) return;
    jobject obj = env->NewObject(class_, ctor);
    if (ClearException(env, "<init>") || !obj) return;
    object_ = env->NewGlobalRef(obj);
    env->DeleteLocalRef(obj);
    // Only the reference obtained here by FindClass is released; one passed in still belongs to
    // the caller.
    if (!pluginClass) env->DeleteLocalRef(cls);
}

AndroidNativePlugin::~AndroidNativePlugin() {
    JNIEnv* env = Env();
    if (!env) return;
    if (object_) env->DeleteGlobalRef(object_);
    if (class_) env->DeleteGlobalRef(class_);
}

// A JNIEnv is valid only on its own thread, so it is fetched for each use and not stored. Null
// means there is no VM or the thread could not be attached.
JNIEnv* AndroidNativePlugin::Env() {
    if (!vm_) return nullptr;
    void* env = nullptr;
    const jint r = vm_->GetEnv(&env, JNI_VERSION_1_6);
    if (r == JNI_EDETACHED) {
        // The game's main thread stays attached for the life of the process.
        if (vm_->AttachCurrentThread(&env, nullptr) != JNI_OK) return nullptr;
    } else if (r != JNI_OK) {
        return nullptr;
    }
    return static_cast<JNIEnv*>(env);
}

void AndroidNativePlugin::Call(std::string_view method, std::initializer_list<PluginArg> args) {
    if (!object_) return;
    JNIEnv* env = Env();
    // The frame collects the local references made below, one per text argument, and popping it
    // frees them. On a thread that stays attached they would otherwise pile up.
    if (!env || env->PushLocalFrame(jint(args.size() + 4)) != JNI_OK) return;
    const std::string name(method);
    const std::string sig = Signature(args);
    // A name or signature the plugin lacks raises a Java exception here; it is cleared and the
    // call is dropped.
    jmethodID id = env->GetMethodID(class_, name.c_str(), sig.c_str());
    if (ClearException(env, name + sig) || !id) {
        env->PopLocalFrame(nullptr);
        return;
    }
    std::vector<jvalue> values;
    values.reserve(args.size());
    for (const auto& a : args) {
        jvalue v{};
        if (const auto* s = std::get_if<std::string>(&a))
            v.l = ToJava(env, *s);
        else
            v.i = std::get<int32_t>(a);
        values.push_back(v);
    }
    env->CallVoidMethodA(object_, id, values.data());
    ClearException(env, name);
    env->PopLocalFrame(nullptr);
}

bool AndroidNativePlugin::RegisterNatives(JNIEnv* env, jclass bridgeClass) {
    jclass cls = bridgeClass ? bridgeClass : env->FindClass(kBridgeClass);
    if (ClearException(env, "FindClass NativeBridge") || !cls) return false;
    static const JNINativeMethod methods[] = {
        {const_cast<char*>("SendMessage"),
         const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&SendMessage)},
    };
    // The last argument is the number of entries in the table and must grow with it.
    const bool ok = env->RegisterNatives(cls, methods, 1) == JNI_OK;
    ClearException(env, "RegisterNatives");
    if (!bridgeClass) env->DeleteLocalRef(cls);
    return ok;
}

}  // namespace Nimbrel
