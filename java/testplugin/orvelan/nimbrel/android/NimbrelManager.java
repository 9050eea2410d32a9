package orvelan.nimbrel.android;

import java.util.ArrayList;
import java.util.List;

/**
 * A stand-in for the maker's plugin, used by the bridge test: it has every method the game calls,
 * with the same parameter types, records each call, and answers as the real plugin does.
 */
public class NimbrelManager {
    private static final List<String> calls = new ArrayList<>();

    public NimbrelManager() {
        record("<init>");
        NativeBridge.SendMessage("NimbrelManager", "RemoteConfigCallback",
                "{\"speed_slow\":\"0.5\",\"meta\":false,\"greeting\":\"Καλώς \uD83C\uDF88\"}");
        NativeBridge.SendMessage("AdManager", "OnRewardedLoaded", "");
    }

    private static synchronized void record(String call) { calls.add(call); }

    /** Every call received so far, in order, as "Name(arg, arg)". */
    public static synchronized String[] takeCalls() {
        String[] out = calls.toArray(new String[0]);
        calls.clear();
        return out;
    }

    public void ShowInterstitial() { record("ShowInterstitial()"); }

    public void ShowRewarded() {
        record("ShowRewarded()");
        NativeBridge.SendMessage("AdManager", "OnRewardedCompleted", "");
        NativeBridge.SendMessage("AdManager", "OnRewardedClosed", "");
    }

    public void ShowBanner() { record("ShowBanner()"); }
    public void HideBanner() { record("HideBanner()"); }
    public void LogFirebaseEvent(String name) { record("LogFirebaseEvent(" + name + ")"); }

    public void SetFirebaseUserProperty(String name, String value) {
        record("SetFirebaseUserProperty(" + name + ", " + value + ")");
    }

    public void IAP(int microAmount, String currency, String transactionId) {
        record("IAP(" + microAmount + ", " + currency + ", " + transactionId + ")");
    }

    public void ShowNativeReview() { record("ShowNativeReview()"); }
    public void FBDeferredAppLink(String data) { record("FBDeferredAppLink(" + data + ")"); }

    /** Answers from another thread, as advert networks do. */
    public void Vibrate(int ms) {
        record("Vibrate(" + ms + ")");
        Thread t = new Thread(() -> NativeBridge.SendMessage("AdManager", "OnRewardedLoaded", "x"));
        t.start();
        try {
            t.join();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    public void AskForNotificationPermission() { record("AskForNotificationPermission()"); }
}
