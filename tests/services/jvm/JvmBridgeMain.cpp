// The Android bridge inside a real JVM: a stand-in Java class named like the maker's plugin
// records every call it receives and answers through NativeBridge.SendMessage, so the method
// names and signatures the game uses are proven against Java, not assumed.
#include <gtest/gtest.h>

#include "engine/io/MemoryPreferenceStore.h"
#include "engine/io/PreferenceStore.h"
#include "services/AdManager.h"
#include "services/MessageQueue.h"
#include "services/NimbrelManager.h"

#ifdef PELLIX_HAVE_JVM
#include "services/android/AndroidNativePlugin.h"
#include "shop/AndroidInAppStore.h"
#endif

#include <string>
#include <vector>

using namespace Nimbrel;

#ifdef PELLIX_HAVE_JVM
namespace {
// One JVM per process: a JVM cannot be created again after it is destroyed.
JavaVM* Jvm() {
    // The static keeps a failed start as a null pointer too, so creation is tried once per process
    // and SetUp then fails in each test.
    static JavaVM* vm = [] {
        JavaVM* created = nullptr;
        JNIEnv* env = nullptr;
        // The option holds a raw pointer into this string, so it has to stay alive until
        // JNI_CreateJavaVM returns.
        std::string cp = std::string("-Djava.class.path=") + PELLIX_JAVA_CLASSES;
        JavaVMOption options[] = {{const_cast<char*>(cp.c_str()), nullptr},
                                  {const_cast<char*>("-Xss2m"), nullptr}};
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = 2;
        args.options = options;
        // An option the JVM does not know makes the start fail instead of being dropped silently.
        args.ignoreUnrecognized = JNI_FALSE;
        if (JNI_CreateJavaVM(&created, reinterpret_cast<void**>(&env), &args) != JNI_OK)
            return static_cast<JavaVM*>(nullptr);
        return created;
    }();
    return vm;
}

// A JNIEnv belongs to one thread, so it is fetched on each use instead of being stored. The thread
// that created the JVM is already attached; Jvm() must not be null here.
JNIEnv* Env() {
    void* env = nullptr;
    Jvm()->GetEnv(&env, JNI_VERSION_1_6);
    return static_cast<JNIEnv*>(env);
}

// The calls the stand-in received since the last look.
std::vector<std::string> TakeCalls() {
    JNIEnv* env = Env();
    jclass cls = env->FindClass(AndroidNativePlugin::kPluginClass);
    // The descriptor means no arguments and a String array as the result.
    jmethodID take = env->GetStaticMethodID(cls, "takeCalls", "()[Ljava/lang/String;");
    auto arr = static_cast<jobjectArray>(env->CallStaticObjectMethod(cls, take));
    std::vector<std::string> out;
    for (jsize i = 0; i < env->GetArrayLength(arr); ++i) {
        auto s = static_cast<jstring>(env->GetObjectArrayElement(arr, i));
        out.push_back(AndroidNativePlugin::FromJava(env, s));
        // Local references are normally freed when a native method returns to Java. This code is
        // called from C++, so they would pile up across the loop and the tests if not deleted
        // here.
        env->DeleteLocalRef(s);
    }
    env->DeleteLocalRef(arr);
    env->DeleteLocalRef(cls);
    return out;
}

// Builds the services anew for each test around the one shared JVM, so state on the Java side has
// to be cleared by hand.
class JvmBridge : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Jvm(), nullptr) << "the JVM did not start";
        // Binding is done once per process and its result remembered. It comes before Initialize()
        // because the Java class answers through a native method.
        static bool bound = AndroidNativePlugin::RegisterNatives(Env());
        ASSERT_TRUE(bound);
        NimbrelManager::Shutdown();
        MessageQueue::Reset();
        pellix::engine::Preferences::Install(
            std::make_unique<pellix::engine::MemoryPreferenceStore>());
        // Drops calls left by an earlier test before the plugin is built, so the first call a test
        // sees is its own "<init>".
        TakeCalls();
        ServicesEnvironment env;
        env.settingsGiven = true;
        env.pluginFactory = [] { return std::make_unique<AndroidNativePlugin>(Jvm()); };
        NimbrelManager::Configure(std::move(env));
        NimbrelManager::Initialize();
    }
    void TearDown() override {
        NimbrelManager::Shutdown();
        MessageQueue::Reset();
        pellix::engine::Preferences::Reset();
    }
};
}  // namespace

TEST_F(JvmBridge, EveryPluginMethodIsFoundWithItsArgumentTypes) {
    // The cast holds because the factory in SetUp makes an AndroidNativePlugin.
    ASSERT_TRUE(static_cast<AndroidNativePlugin*>(NimbrelManager::nimbrelManager.get())->IsValid());
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"<init>"});
    NimbrelManager::ShowInterstitial();
    NimbrelManager::ShowBanner();
    NimbrelManager::HideBanner();
    NimbrelManager::LogFirebaseEvent("D3");
    NimbrelManager::SetFirebaseUserProperty("meta_version", "classic");
    // The "ü" takes a character outside ASCII through both conversions, into Java and back through
    // FromJava.
    NimbrelManager::IAP(1990000, "EUR", "GPA.3312-ü");
    NimbrelManager::ShowNativeReview();
    NimbrelManager::FBDeepLinkCallback("pellix://open?campaign=spring_sale");
    NimbrelManager::Vibrate(250);
    NimbrelManager::AskForNotificationPermission();
    NimbrelManager::PlayRewarded([](bool) {});
    // These are the names Java received, which differ from the manager's for two calls:
    // FBDeepLinkCallback arrives as FBDeferredAppLink and PlayRewarded as ShowRewarded.
    const std::vector<std::string> expected = {
        "ShowInterstitial()",
        "ShowBanner()",
        "HideBanner()",
        "LogFirebaseEvent(D3)",
        "SetFirebaseUserProperty(meta_version, classic)",
        "IAP(1990000, EUR, GPA.3312-ü)",
        "ShowNativeReview()",
        "FBDeferredAppLink(pellix://open?campaign=spring_sale)",
        "Vibrate(250)",
        "AskForNotificationPermission()",
        "ShowRewarded()",
    };
    EXPECT_EQ(TakeCalls(), expected);
}

TEST_F(JvmBridge, MessagesFromJavaArriveOnTheMainThreadBetweenFrames) {
    // The constructor sent the configuration and one load; nothing is delivered before a frame.
    EXPECT_FALSE(NimbrelManager::IsRemoteConfigReady());
    // One update delivers all that was queued during Initialize(), both the configuration values
    // and the loaded advert.
    NimbrelManager::Update(0.016f);
    EXPECT_TRUE(NimbrelManager::IsRemoteConfigReady());
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("speed_slow"), "0.5");
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("meta"), "false");
    EXPECT_EQ(NimbrelManager::GetRemoteConfig("greeting"), "Καλώς 🎈");  // outside the BMP too
    EXPECT_TRUE(NimbrelManager::RewardedAvailable());

    // The stand-in answers ShowRewarded with completed, then closed: one outcome, true.
    std::vector<bool> outcomes;
    NimbrelManager::PlayRewarded([&](bool ok) { outcomes.push_back(ok); });
    // The answers wait in the queue, so the callback does not run inside PlayRewarded itself.
    EXPECT_TRUE(outcomes.empty());
    NimbrelManager::Update(0.016f);
    EXPECT_EQ(outcomes, std::vector<bool>{true});

    // Vibrate answers from a Java thread of its own.
    EXPECT_FALSE(NimbrelManager::RewardedAvailable());
    // The answer has to be queued before the next Update() for the check after it to hold,
    // whichever thread posted it.
    NimbrelManager::Vibrate(10);
    NimbrelManager::Update(0.016f);
    EXPECT_TRUE(NimbrelManager::RewardedAvailable());
}

// A failed JNI lookup leaves a Java exception pending, and most JNI calls are not allowed until it
// is cleared. The test makes two lookups fail and then shows that a normal call still gets
// through.
TEST_F(JvmBridge, AMissingMethodIsReportedNotThrown) {
    auto* plugin = NimbrelManager::nimbrelManager.get();
    plugin->Call("NoSuchMethod", {});
    // The lookup signature follows the arguments, so a string asks for Vibrate(String) where the
    // working call passes an int.
    plugin->Call("Vibrate", {std::string("wrong type")});
    EXPECT_FALSE(Env()->ExceptionCheck());
    TakeCalls();
    NimbrelManager::ShowBanner();  // the bridge still works afterwards
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"ShowBanner()"});
}

// The store's methods on the plugin and its answers, as the Android store will use them.
struct StoreEvents : pellix::InAppStoreListener {
    // One log for all callbacks, so a test checks their order as well as their content.
    std::vector<std::string> events;
    // The result handed back for each purchase. Complete leads to a StoreConsume call and Pending
    // does not.
    pellix::PurchaseProcessingResult answer = pellix::PurchaseProcessingResult::Complete;
    void OnInitialized() override { events.push_back("initialized"); }
    void OnInitializeFailed(pellix::InitializationFailureReason, const std::string& m) override {
        events.push_back("init failed " + m);
    }
    pellix::PurchaseProcessingResult ProcessPurchase(const pellix::StorePurchase& p) override {
        events.push_back("delivered " + p.productId + " " + p.transactionId + " " + p.receipt);
        return answer;
    }
    void OnPurchaseFailed(const std::string& id, pellix::PurchaseFailureReason r) override {
        events.push_back("failed " + id + " " + pellix::ToString(r));
    }
};

TEST_F(JvmBridge, TheStoreMethodsAndAnswers) {
    pellix::AndroidInAppStore store(NimbrelManager::nimbrelManager.get());
    StoreEvents listener;
    // Discards the "<init>" entry so that the next look holds store calls only.
    TakeCalls();
    store.Initialize(&listener, {"pellix.coins.small", "pellix.declined"});
    // The product ids travel as a single string argument holding a JSON array.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{
                               "StoreInitialize([\"pellix.coins.small\",\"pellix.declined\"])"});
    EXPECT_FALSE(store.IsInitialized()) << "answers arrive between frames";
    NimbrelManager::Update(0.016f);
    ASSERT_TRUE(store.IsInitialized());
    const pellix::StoreProduct* p = store.Product("pellix.coins.small");
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->availableToPurchase);
    EXPECT_EQ(p->localizedPriceString, "0,99 €");
    // Micros are millionths of the currency unit: 0.99 * 1000000 = 990000.
    EXPECT_EQ(p->priceMicros, 990000);
    EXPECT_EQ(p->isoCurrencyCode, "EUR");
    // The purchase left from an earlier run is delivered after the start, and consumed once
    // the game completes it.
    const std::string earlier =
        "delivered pellix.coins.small GPA.earlier "
        "{\"Store\":\"GooglePlay\",\"TransactionID\":\"GPA.earlier\",\"Payload\":\"{}\"}";
    EXPECT_EQ(listener.events, (std::vector<std::string>{"initialized", earlier}));
    // The listener answered Complete, so the store consumes the purchase by its transaction id,
    // not its product id.
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"StoreConsume(GPA.earlier)"});

    listener.events.clear();
    listener.answer = pellix::PurchaseProcessingResult::Pending;
    // Both purchases are started before any answer is delivered, so the single update below has to
    // bring two results in order.
    store.InitiatePurchase("pellix.coins.small");
    store.InitiatePurchase("pellix.declined");
    NimbrelManager::Update(0.016f);
    ASSERT_EQ(listener.events.size(), 2u);
    // rfind with position 0 tests for a prefix, so the receipt that follows the transaction id is
    // not compared.
    EXPECT_EQ(listener.events[0].rfind("delivered pellix.coins.small GPA.1 ", 0), 0u);
    EXPECT_EQ(listener.events[1], "failed pellix.declined payment declined");
    // Pending: not consumed.
    EXPECT_EQ(TakeCalls(), (std::vector<std::string>{"StorePurchase(pellix.coins.small)",
                                                     "StorePurchase(pellix.declined)"}));
}

// Signature is static and needs no JVM, so this is a plain TEST without the fixture. An int32_t
// becomes "I", a string "Ljava/lang/String;", and the return type is void.
TEST(JvmBridgeSignature, FollowsTheArgumentTypes) {
    EXPECT_EQ(AndroidNativePlugin::Signature({}), "()V");
    EXPECT_EQ(AndroidNativePlugin::Signature({int32_t(1), std::string("EUR"), std::string("t")}),
              "(ILjava/lang/String;Ljava/lang/String;)V");
}

#else

// Keeps a visible skipped test in the report when the JVM tests are compiled out.
TEST(JvmBridge, NeedsAJdk) {
    GTEST_SKIP() << "no JDK was found when the build was configured";
}

#endif
