    <defs>
      {{pattern}}
      <g id="s">{{shape}}</g>
      <clipPath id="c">{{shape}}</clipPath>
    </defs>
    <use href="#s" fill="{{c1}}"/>
    <use href="#s" fill="url(#p)"/>
    <g clip-path="url(#c)">{{detail}}<ellipse cx="70" cy="40" rx="34" ry="16" transform="rotate(-25 70 40)" fill="#ffffff" fill-opacity="0.4" stroke="none"/></g>
    <use href="#s" fill="none"/>
