// The ads config reader had the scene loader's fault: a number beyond a double escaped as
// nlohmann's out_of_range and ended the process. It must be a ConfigError naming the file.
#include <gtest/gtest.h>

#include "engine/ads/ads_config.h"

TEST(FuzzRegressionsConfig, ANumberBeyondADoubleIsAConfigError) {
    try {
        bc::parseAdsConfig(R"({"BannerID": "b", "simulation": {"fillRate": 1e999}})", "ads.json");
        ADD_FAILURE() << "accepted";
    } catch (const bc::ConfigError& e) {
        const std::string m = e.what();
        EXPECT_NE(m.find("ads.json"), std::string::npos) << m;
        EXPECT_NE(m.find("not valid JSON"), std::string::npos) << m;
    }
}
