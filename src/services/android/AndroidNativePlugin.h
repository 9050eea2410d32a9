#pragma once
// The Android bridge to the maker's plugin, class orvelan.nimbrel.android.NimbrelManager: each
// plugin call is an instance method of one plugin object, looked up by name with a signature made
// from the argument types (text → java.lang.String, int → int, returning void). Messages come back
// through the static native method orvelan.nimbrel.android.NativeBridge.SendMessage(String
// receiver, String method, String data), which posts them to the main-thread MessageQueue; the
// plugin may call it from any Java thread.
#include <jni.h>

#include <string>
#include <string_view>

#include "services/NativePlugin.h"

namespace Nimbrel {

class AndroidNativePlugin : public NativePlugin {
public:
    static constexpr const char* kPluginClass = "orvelan/nimbrel/android/NimbrelManager";
    static constexpr const char* kBridgeClass = "orvelan/nimbrel/android/NativeBridge";

    // Creates the plugin object with its no-argument constructor. `pluginClass` may be given by
    // the caller (on Android the app's classes are found only through the class loader of a Java
    // thread, so JNI_OnLoad looks the class up and passes it here); null: FindClass.
    explicit AndroidNativePlugin(JavaVM* vm, jclass pluginClass = nullptr);
    ~AndroidNativePlugin() override;

    bool IsValid() const { return object_ != nullptr; }
    void Call(std::string_view method, std::initializer_list<PluginArg> args = {}) override;

    // Binds NativeBridge.SendMessage to the message queue. `bridgeClass` as for the constructor.
    static bool RegisterNatives(JNIEnv* env, jclass bridgeClass = nullptr);
    // "(Ljava/lang/String;I)V" for a text and an int.
    static std::string Signature(std::initializer_list<PluginArg> args);

    // Text conversions that keep every character (JNI's "UTF" calls use a modified form).
    static jstring ToJava(JNIEnv* env, std::string_view utf8);
    static std::string FromJava(JNIEnv* env, jstring text);

private:
    JNIEnv* Env();

    JavaVM* vm_ = nullptr;
    jclass class_ = nullptr;    // global reference
    jobject object_ = nullptr;  // global reference
};

}  // namespace Nimbrel
