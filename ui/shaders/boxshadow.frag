#version 440
// The shadow of a rounded box blurred with a Gaussian of deviation `sigma`: exact across x
// (the error function), four samples along y. The box lies `margin` px inside the item.
layout(location = 0) in vec2 qt_TexCoord0;
layout(location = 0) out vec4 fragColor;
layout(std140, binding = 0) uniform buf {
    mat4 qt_Matrix;
    float qt_Opacity;
    vec4 tint; // premultiplied
    vec2 itemSize;
    float margin;
    float sigma;
    float corner;
};

vec2 erfApprox(vec2 x)
{
    vec2 s = sign(x);
    vec2 a = abs(x);
    x = 1.0 + (0.278393 + (0.230389 + 0.078108 * (a * a)) * a) * a;
    x *= x;
    return s - s / (x * x);
}

float gaussian(float x)
{
    return exp(-(x * x) / (2.0 * sigma * sigma)) / (2.5066283 * sigma);
}

float shadowAcross(float x, float y, vec2 halfSize)
{
    float delta = min(halfSize.y - corner - abs(y), 0.0);
    float curved = halfSize.x - corner + sqrt(max(0.0, corner * corner - delta * delta));
    vec2 integral = 0.5 + 0.5 * erfApprox((x + vec2(-curved, curved)) * (0.7071068 / sigma));
    return integral.y - integral.x;
}

void main()
{
    vec2 halfSize = itemSize * 0.5 - vec2(margin);
    vec2 point = qt_TexCoord0 * itemSize - itemSize * 0.5;
    float low = point.y - halfSize.y;
    float high = point.y + halfSize.y;
    float start = clamp(-3.0 * sigma, low, high);
    float end = clamp(3.0 * sigma, low, high);
    float step = (end - start) / 4.0;
    float y = start + step * 0.5;
    float value = 0.0;
    for (int i = 0; i < 4; ++i) {
        value += shadowAcross(point.x, point.y - y, halfSize) * gaussian(y) * step;
        y += step;
    }
    fragColor = tint * value * qt_Opacity;
}
