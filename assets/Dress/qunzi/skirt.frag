    <defs>
      {{pattern}}
      <g id="s">{{shape}}</g>
      <clipPath id="c">{{shape}}</clipPath>
    </defs>
    <use href="#s" fill="{{c1}}"/>
    <use href="#s" fill="url(#p)"/>
    <g clip-path="url(#c)">{{detail}}<ellipse cx="160" cy="86" rx="12" ry="30" transform="rotate(20 160 86)" fill="#ffffff" fill-opacity="0.4" stroke="none"/></g>
    <use href="#s" fill="none"/>
    <path d="M112 44 Q222 64 332 44 L330 64 Q222 84 114 64 Z" fill="{{c3}}"/>
